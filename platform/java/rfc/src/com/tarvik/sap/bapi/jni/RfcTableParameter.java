package com.tarvik.sap.bapi.jni;

import java.util.ArrayList;
import java.util.List;

/**
 * A list of table parameters for a call: each entry passes a {@link Table} under a parameter
 * name. After a call in which the RFC library made or replaced a table, {@link #updateTables()}
 * carries the new internal tables back to the {@code Table} objects.
 *
 * <p>Not safe for use by several threads at once. Close it to free the native list; the tables
 * stay open.
 */
public final class RfcTableParameter implements AutoCloseable {
    static {
        NativeLibrary.load();
    }

    private final int capacity;
    private final List<Table> tables = new ArrayList<>();
    private long list;

    /** Makes a list for up to {@code capacity} tables (and the empty entry that ends it). */
    public RfcTableParameter(int capacity) throws JRfcJniException {
        this.capacity = capacity;
        this.list = initialize_n(capacity + 1);
    }

    /**
     * The native list's address, for the bridge's classes that pass it to the RFC library: each
     * table has every row appended to it so far.
     *
     * @throws IllegalStateException when a table's native table refuses rows appended to it
     */
    public long handle() {
        for (Table table : tables) {
            table.sendAppendedRows();
        }
        return list;
    }

    /** Passes {@code table} as the table parameter {@code name}. */
    public RfcTableParameter add(String name, Table table) throws JRfcJniException {
        if (tables.size() == capacity) {
            throw new IllegalStateException("all " + capacity + " tables are set; no room for "
                    + name);
        }
        setTable(list, tables.size(), RfcText.terminated(name), table.record());
        tables.add(table);
        return this;
    }

    /** Gives each table the internal table its entry holds after a call. */
    public void updateTables() {
        for (int index = 0; index < tables.size(); index++) {
            setTableHandle(list, index, tables.get(index).record());
            // The call may have replaced every row: the row the table had current is gone.
            tables.get(index).forgetRow();
        }
    }

    @Override
    public void close() {
        if (list != 0) {
            delete(list);
            list = 0;
        }
    }

    static native long initialize_n(int count) throws JRfcJniException;

    static native void delete(long list);

    static native void setTable(long list, int index, byte[] name, long table)
            throws JRfcJniException;

    static native void setTableHandle(long list, int index, long table);
}
