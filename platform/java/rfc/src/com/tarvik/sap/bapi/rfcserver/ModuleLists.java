package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.Table;
import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The parameter lists and tables of a module's call, made with the importing parameters
 * declared. One server thread keeps them for the module's later calls, made as new again before
 * each, so that nothing of one call reaches the next.
 */
final class ModuleLists implements AutoCloseable {
    // Every table of the table list, in its order; by name for the implementation.
    private final List<Table> tables = new ArrayList<>();
    private final Map<String, Table> byName = new LinkedHashMap<>();
    private final Map<String, Table> byNameSeen = Collections.unmodifiableMap(byName);
    // Type and length of each importing entry as declared, recorded at the first receive.
    private final int[] declared;
    private RfcParameter importing;
    private RfcParameter exporting;
    private RfcTableParameter tableList;
    private String codePage;
    private boolean fresh = true;

    ModuleLists(FunctionModule module, JniSettings settings) throws JRfcJniException {
        // A name declared twice keeps its first entry and its last declaration.
        Map<String, FunctionModule.Parameter> parameters = new LinkedHashMap<>();
        for (FunctionModule.Parameter p : module.importing()) {
            parameters.put(p.name(), p);
        }
        declared = new int[2 * parameters.size()];
        try {
            importing = new RfcParameter(parameters.size());
            for (FunctionModule.Parameter p : parameters.values()) {
                RfcFunctionServer.declare(p, importing);
            }
            exporting = new RfcParameter(module.exportCapacity());
            tableList = new RfcTableParameter(module.tables().size());
            for (FunctionModule.TableParameter t : module.tables()) {
                Table table = new Table(settings, t.layout(), Table.INTERNAL_TABLE);
                tables.add(table);
                table.create();
                tableList.add(t.name(), table);
                byName.put(t.name(), table);
            }
        } catch (JRfcJniException | RuntimeException e) {
            close();
            throw e;
        }
    }

    /**
     * Makes the lists as new for the next call, in the connection's code page: no results, no
     * rows. The importing values are made as new by {@link #receive}.
     */
    ModuleLists ready(String connectionCodePage) throws JRfcJniException {
        if (!connectionCodePage.equals(codePage)) {
            importing.codePage(connectionCodePage);
            exporting.codePage(connectionCodePage);
            for (Table table : tables) {
                table.codePage(connectionCodePage);
            }
            codePage = connectionCodePage;
        }
        if (!fresh) {
            exporting.clear();
            for (Table table : tables) {
                table.reset();
            }
        }
        return this;
    }

    /**
     * Reads the current request into the lists, after the importing parameters are declared
     * again as at first. False, with nothing read, when the importing list no longer holds what
     * was declared (an implementation changed it): these lists are then to be replaced.
     */
    boolean receive(RfcServerThread thread) throws JRfcJniException {
        boolean recording = fresh;
        fresh = false;
        return thread.receive(importing, declared, recording, tableList);
    }

    RfcParameter importing() {
        return importing;
    }

    RfcParameter exporting() {
        return exporting;
    }

    RfcTableParameter tableList() {
        return tableList;
    }

    Map<String, Table> tables() {
        return byNameSeen;
    }

    @Override
    public void close() {
        for (Table table : tables) {
            table.close();
        }
        // A construction that failed made only some of them.
        if (tableList != null) {
            tableList.close();
        }
        if (exporting != null) {
            exporting.close();
        }
        if (importing != null) {
            importing.close();
        }
    }
}
