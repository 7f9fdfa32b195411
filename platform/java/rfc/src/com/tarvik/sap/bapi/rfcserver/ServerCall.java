package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.Table;
import java.util.Map;

/**
 * One call of a function module, as its implementation sees it. Everything here lives only
 * while the implementation runs.
 */
public final class ServerCall {
    private final String function;
    private final RfcParameter importing;
    private final RfcParameter exporting;
    private final Map<String, Table> tables;

    ServerCall(String function, RfcParameter importing, RfcParameter exporting,
            Map<String, Table> tables) {
        this.function = function;
        this.importing = importing;
        this.exporting = exporting;
        this.tables = tables;
    }

    /** The called module's name. */
    public String function() {
        return function;
    }

    /** The parameters the caller sent, read by name. */
    public RfcParameter importing() {
        return importing;
    }

    /** The results to send back, set by name. */
    public RfcParameter exporting() {
        return exporting;
    }

    /** The table parameter {@code name} as the caller sent it; changes travel back. */
    public Table table(String name) {
        Table table = tables.get(name);
        if (table == null) {
            throw new IllegalArgumentException("no table parameter " + name + " in " + function);
        }
        return table;
    }
}
