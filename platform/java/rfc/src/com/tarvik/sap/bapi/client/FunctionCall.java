package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.math.BigDecimal;

/**
 * One call of a function module: the values it is given, the values it is expected to return,
 * the tables it takes (and fills), then {@link #call()} or {@link #callTransactionally()} and
 * the results. The same object may be called again; close it to free its native lists.
 */
public final class FunctionCall implements AutoCloseable {
    private final RfcClient client;
    private final String name;
    private final RfcParameter exporting;
    private final RfcParameter importing;
    private final RfcTableParameter tables;
    private boolean hasTables;
    private boolean closed;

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
        RfcTableParameter tableList = tablesOrNull();
        client.run(name, c -> c.callReceive(name, exporting, importing, tableList));
        tables.updateTables();
        return this;
    }

    /** Sends the call without waiting; {@link #receive()} takes the results. */
    public FunctionCall send() throws JRfcJniException {
        RfcTableParameter tableList = tablesOrNull();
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
