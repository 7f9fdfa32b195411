package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.function.FunctionInterface;
import com.tarvik.sap.bapi.function.FunctionInterface.Parameter;
import com.tarvik.sap.bapi.function.ValueChecks;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.math.BigDecimal;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.function.Predicate;

/**
 * One call of a function module: the values it is given, the values it is expected to return,
 * the tables it takes (and fills), then {@link #call()} or {@link #callTransactionally()} and
 * the results. The same object may be called again; close it to free its native lists.
 *
 * <p>Values are best set and read by name alone ({@link #set}, {@link #get}, {@link #table}):
 * the first such use asks the destination's {@link FunctionRepository} for the function's
 * interface, and every value is checked against it before anything is sent. The typed methods
 * that state types and lengths by hand ({@code setChar}, {@code expect}, ...) still work, for
 * servers that offer no interfaces.
 */
public final class FunctionCall implements AutoCloseable {
    private final RfcClient client;
    private final String name;
    private final RfcParameter exporting;
    private final RfcParameter importing;
    private final RfcTableParameter tables;
    private boolean hasTables;
    private boolean closed;
    // By-name use: the interface, looked up at its first use, what was set and declared so far,
    // and the tables made from the interface's rows.
    private FunctionInterface shape;
    private final Set<String> sent = new HashSet<>();
    private JniSettings tableSettings;
    private final List<Table> shapedTables = new ArrayList<>();
    // Made once rather than captured anew by every call.
    private final RfcClient.Action<Integer> callAndReceive;

    FunctionCall(RfcClient client, String name, int parameters, int tableCount)
            throws JRfcJniException {
        this.client = client;
        this.name = name;
        RfcParameter out = null;
        RfcParameter in = null;
        try {
            out = new RfcParameter(parameters).codePage(client.connection().codePage());
            in = new RfcParameter(parameters).codePage(client.connection().codePage());
            this.tables = new RfcTableParameter(tableCount);
        } catch (JRfcJniException | RuntimeException e) {
            if (out != null) {
                out.close();
            }
            if (in != null) {
                in.close();
            }
            throw e;
        }
        this.exporting = out;
        this.importing = in;
        this.callAndReceive = c -> c.callReceive(name, exporting, importing,
                hasTables ? tables : null);
    }

    // By name, checked against the function's interface.

    /** The function's interface, asked of the destination's repository at its first use. */
    public FunctionInterface functionInterface() throws JRfcJniException {
        checkOpen();
        if (shape == null) {
            shape = client.repository().lookUp(client, name);
        }
        return shape;
    }

    /**
     * Sets an importing or changing parameter: a String for CHAR and NUM (NUM also takes a
     * non-negative Integer or Long), a LocalDate for DATE, a LocalTime for TIME, a BigDecimal
     * (or Integer, Long) for packed numbers, an Integer for the INTs, a Double for FLOAT, a
     * byte[] for BYTE, and for a structure a Map of field names to such values. A name the
     * interface does not have, a value of another Java type, or one that does not fit the
     * parameter is refused with an IllegalArgumentException naming the function, the parameter
     * and the reason.
     */
    public FunctionCall set(String parameter, Object value) throws JRfcJniException {
        Parameter p = parameter(parameter, Parameter::sent, "importing and changing",
                "is exporting: the function sends it, the caller does not");
        ValueChecks.set(exporting(), name, p, value);
        sent.add(parameter);
        return this;
    }

    /**
     * An exporting or changing parameter's value after the call, as the Java type {@link #set}
     * takes (an INT of any size as an Integer; an initial DATE or TIME as null; a structure as a
     * Map of its fields).
     */
    public Object get(String parameter) throws JRfcJniException {
        Parameter p = parameter(parameter, Parameter::received, "exporting and changing",
                "is importing: the function takes it and does not send it back");
        return ValueChecks.get(importing(), p);
    }

    /** A structure parameter's fields after the call. */
    @SuppressWarnings("unchecked")
    public Map<String, Object> getStructure(String parameter) throws JRfcJniException {
        Object value = get(parameter);
        if (!(value instanceof Map)) {
            throw new IllegalArgumentException(name + ": parameter " + parameter + ": is "
                    + ValueChecks.typeName(shape.parameter(parameter).type())
                    + ", not a structure");
        }
        return (Map<String, Object>) value;
    }

    /**
     * The table parameter's table, made with the row the interface declares on first use: fill
     * its rows before the call, read them after it. Closed with the call.
     */
    public Table table(String parameter) throws JRfcJniException {
        Parameter p = parameter(parameter, q -> q.direction() == FunctionInterface.Direction.TABLES,
                "table", "is no table");
        for (Table made : shapedTables) {
            if (made.layout() == p.layout()) {
                return made;
            }
        }
        if (tableSettings == null) {
            tableSettings = new JniSettings();
        }
        Table made = new Table(tableSettings, p.layout(), Table.INTERNAL_TABLE);
        shapedTables.add(made);
        made.codePage(client.connection().codePage());
        made.create();
        table(parameter, made);
        return made;
    }

    private Parameter parameter(String parameter, Predicate<Parameter> wanted, String which,
            String otherWay) throws JRfcJniException {
        FunctionInterface known = functionInterface();
        Parameter p = known.parameter(parameter);
        if (p == null) {
            throw new IllegalArgumentException(name + ": parameter " + parameter
                    + ": not in the interface; its " + which + " parameters are "
                    + known.names(wanted));
        }
        if (!wanted.test(p)) {
            throw new IllegalArgumentException(name + ": parameter " + parameter + ": "
                    + otherWay);
        }
        return p;
    }

    // Before a by-name call is sent: every value that comes back is declared again, so that a
    // failed or refused call leaves none of the values of the call before; and every required
    // importing parameter is set.
    private void checkShape() throws JRfcJniException {
        if (shape == null) {
            return;
        }
        for (Parameter p : shape.parameters()) {
            if (p.received()) {
                importing.export(p.name(), p.type(), p.length());
            }
        }
        for (Parameter p : shape.parameters()) {
            if (p.direction() == FunctionInterface.Direction.IMPORTING && !p.optional()
                    && !sent.contains(p.name())) {
                throw new IllegalArgumentException(name + ": parameter " + p.name()
                        + ": required importing parameter not set");
            }
        }
    }

    // Values the function module receives.

    public FunctionCall setChar(String parameter, int length, String value)
            throws JRfcJniException {
        exporting().setChar(parameter, length, value);
        return this;
    }

    public FunctionCall setDate(String parameter, String yyyymmdd) throws JRfcJniException {
        exporting().setDate(parameter, yyyymmdd);
        return this;
    }

    public FunctionCall setTime(String parameter, String hhmmss) throws JRfcJniException {
        exporting().setTime(parameter, hhmmss);
        return this;
    }

    public FunctionCall setNum(String parameter, int length, String digits)
            throws JRfcJniException {
        exporting().setNum(parameter, length, digits);
        return this;
    }

    public FunctionCall setBcd(String parameter, int length, int decimals, BigDecimal value)
            throws JRfcJniException {
        exporting().setBcd(parameter, length, decimals, value);
        return this;
    }

    public FunctionCall setBytes(String parameter, int length, byte[] value)
            throws JRfcJniException {
        exporting().setHex(parameter, RfcType.BYTE, length, value);
        return this;
    }

    public FunctionCall setInt(String parameter, int value) throws JRfcJniException {
        exporting().setInt(parameter, value);
        return this;
    }

    public FunctionCall setInt1(String parameter, byte value) throws JRfcJniException {
        exporting().setInt1(parameter, value);
        return this;
    }

    public FunctionCall setInt2(String parameter, short value) throws JRfcJniException {
        exporting().setInt2(parameter, value);
        return this;
    }

    public FunctionCall setDouble(String parameter, double value) throws JRfcJniException {
        exporting().setDouble(parameter, value);
        return this;
    }

    /** Passes a table; the rows the function module returns replace its rows. */
    public FunctionCall table(String parameter, Table table) throws JRfcJniException {
        RfcTableParameter list = tables();
        String codePage = client.connection().codePage();
        if (!codePage.equals(table.codePage())) {
            throw new IllegalArgumentException("table " + parameter + " holds CHAR fields in code"
                    + " page " + table.codePage() + " but the connection uses " + codePage
                    + ": set the table's codePage(\"" + codePage + "\") before filling it");
        }
        list.add(parameter, table);
        hasTables = true;
        return this;
    }

    // Values the function module returns: declared before the call, read after it.

    /** A value of the given RFC type and length to receive. */
    public FunctionCall expect(String parameter, int type, int length) throws JRfcJniException {
        importing().export(parameter, type, length);
        return this;
    }

    public FunctionCall expectChar(String parameter, int length) throws JRfcJniException {
        return expect(parameter, RfcType.CHAR, length);
    }

    public FunctionCall expectInt(String parameter) throws JRfcJniException {
        return expect(parameter, RfcType.INT, 4);
    }

    // Calling.

    /** Calls the function module and waits for its results. */
    public FunctionCall call() throws JRfcJniException {
        checkOpen();
        checkShape();
        client.run(name, callAndReceive);
        tables.updateTables();
        return this;
    }

    /** Sends the call without waiting; {@link #receive()} takes the results. */
    public FunctionCall send() throws JRfcJniException {
        RfcTableParameter tableList = tablesOrNull();
        checkShape();
        client.run(name, c -> {
            c.call(name, exporting, tableList);
            return null;
        });
        return this;
    }

    /** Takes the results of the call sent with {@link #send()}. */
    public FunctionCall receive() throws JRfcJniException {
        RfcTableParameter tableList = tablesOrNull();
        client.run(name, c -> c.receive(importing, tableList));
        tables.updateTables();
        return this;
    }

    /**
     * Calls the function module transactionally: under a new transaction ID, executed at most
     * once by the server, then confirmed. Returns the transaction ID.
     */
    public String callTransactionally() throws JRfcJniException {
        RfcTableParameter tableList = tablesOrNull();
        checkShape();
        return client.run(name, c -> {
            String tid = c.createTransactionId();
            c.indirectCall(name, exporting, tableList);
            c.confirmTransactionId();
            return tid;
        });
    }

    // Results.

    public String getText(String parameter) throws JRfcJniException {
        return importing().getText(parameter);
    }

    public byte[] getBytes(String parameter) throws JRfcJniException {
        return importing().getHex(parameter);
    }

    public BigDecimal getDecimal(String parameter, int decimals) throws JRfcJniException {
        return importing().getDecimal(parameter, decimals);
    }

    public int getInt(String parameter) throws JRfcJniException {
        return importing().getInt(parameter);
    }

    public byte getInt1(String parameter) throws JRfcJniException {
        return importing().getInt1(parameter);
    }

    public short getInt2(String parameter) throws JRfcJniException {
        return importing().getInt2(parameter);
    }

    public double getDouble(String parameter) throws JRfcJniException {
        return importing().getDouble(parameter);
    }

    @Override
    public void close() {
        closed = true;
        exporting.close();
        importing.close();
        tables.close();
        shapedTables.forEach(Table::close);
        if (tableSettings != null) {
            tableSettings.close();
        }
    }

    // Checks first that the call is open, since every calling method starts with it.
    private RfcTableParameter tablesOrNull() {
        RfcTableParameter list = tables();
        return hasTables ? list : null;
    }

    // The lists, once it is clear the call is still open: a closed call's lists are freed.
    private RfcParameter exporting() {
        checkOpen();
        return exporting;
    }

    private RfcParameter importing() {
        checkOpen();
        return importing;
    }

    private RfcTableParameter tables() {
        checkOpen();
        return tables;
    }

    private void checkOpen() {
        if (closed) {
            throw new IllegalStateException("the call of " + name + " is closed: make a new one"
                    + " with client.function(\"" + name + "\")");
        }
    }
}
