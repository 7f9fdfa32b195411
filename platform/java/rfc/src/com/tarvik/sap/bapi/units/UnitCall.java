package com.tarvik.sap.bapi.units;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.io.ByteArrayOutputStream;
import java.math.BigDecimal;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;

/**
 * One call of a {@link Unit}: a function module's name, the values and the tables it is given,
 * kept as the bytes they travel as, so that the call can wait in an outbox and be sent again
 * after a crash. Set the values with the same methods as a direct call's, and a table with
 * {@link #setTable}.
 */
public final class UnitCall {
    /** A value the module receives: its name, RFC type, length and bytes. */
    public record Value(String name, int type, int length, byte[] bytes) {
        public Value {
            Objects.requireNonNull(name, "name");
            bytes = bytes.clone();
        }

        @Override
        public byte[] bytes() {
            return bytes.clone();
        }
    }

    /**
     * A table the module receives: its parameter's name, its rows' layout and the rows' bytes,
     * one row after another.
     */
    public record TableValue(String name, Table.Layout layout, byte[] rows) {
        public TableValue {
            Objects.requireNonNull(name, "name");
            Objects.requireNonNull(layout, "layout");
            if (layout.rowLength() <= 0 || rows.length % layout.rowLength() != 0) {
                throw new IllegalArgumentException("the rows of table " + name
                        + " are no whole number of rows of " + layout.rowLength() + " bytes");
            }
            rows = rows.clone();
        }

        @Override
        public byte[] rows() {
            return rows.clone();
        }

        public int rowCount() {
            return rows.length / layout.rowLength();
        }
    }

    private final String function;
    private final List<Value> values = new ArrayList<>();
    private final List<TableValue> tables = new ArrayList<>();

    UnitCall(String function) {
        if (function == null || function.isEmpty() || function.length() > 30) {
            throw new IllegalArgumentException("a function module name has 1 to 30 characters");
        }
        this.function = function;
    }

    public String function() {
        return function;
    }

    public List<Value> values() {
        return List.copyOf(values);
    }

    public List<TableValue> tables() {
        return List.copyOf(tables);
    }

    /** Gives the table parameter {@code parameter} a copy of the rows {@code table} has now. */
    public UnitCall setTable(String parameter, Table table) throws JRfcJniException {
        ByteArrayOutputStream rows = new ByteArrayOutputStream();
        for (int row = 0; row < table.rowCount(); row++) {
            rows.writeBytes(table.getRow(row));
        }
        return add(new TableValue(parameter, table.layout(), rows.toByteArray()));
    }

    /**
     * Puts every table in {@code list} as a new table of {@code settings}, added to
     * {@code made}, which the caller closes after the call.
     */
    public void applyTablesTo(JniSettings settings, RfcTableParameter list, List<Table> made)
            throws JRfcJniException {
        for (TableValue value : tables) {
            Table table = new Table(settings, value.layout(), Table.INTERNAL_TABLE);
            made.add(table);
            table.create();
            int length = value.layout().rowLength();
            for (int at = 0; at < value.rows.length; at += length) {
                table.appendRow(Arrays.copyOfRange(value.rows, at, at + length));
            }
            list.add(value.name(), table);
        }
    }

    /** Sets every value on {@code parameters}, as the call sends them. */
    public void applyTo(RfcParameter parameters) throws JRfcJniException {
        for (Value value : values) {
            parameters.setHex(value.name(), value.type(), value.length(), value.bytes);
        }
    }

    /** A value already in its wire form. */
    UnitCall add(Value value) {
        values.add(value);
        return this;
    }

    /** A table already in its wire form. */
    UnitCall add(TableValue table) {
        tables.add(table);
        return this;
    }

    /** Converts through the RFC layer itself, so that a value travels as in a direct call. */
    private interface Setter {
        void set(RfcParameter scratch) throws JRfcJniException;
    }

    private UnitCall set(String name, int type, Setter setter) throws JRfcJniException {
        try (RfcParameter scratch = new RfcParameter(1)) {
            setter.set(scratch);
            byte[] bytes = scratch.getHex(name);
            return add(new Value(name, type, bytes.length, bytes));
        }
    }

    public UnitCall setChar(String parameter, int length, String value) throws JRfcJniException {
        return set(parameter, RfcType.CHAR, p -> p.setChar(parameter, length, value));
    }

    public UnitCall setDate(String parameter, String yyyymmdd) throws JRfcJniException {
        return set(parameter, RfcType.DATE, p -> p.setDate(parameter, yyyymmdd));
    }

    public UnitCall setTime(String parameter, String hhmmss) throws JRfcJniException {
        return set(parameter, RfcType.TIME, p -> p.setTime(parameter, hhmmss));
    }

    public UnitCall setNum(String parameter, int length, String digits) throws JRfcJniException {
        return set(parameter, RfcType.NUM, p -> p.setNum(parameter, length, digits));
    }

    public UnitCall setBcd(String parameter, int length, int decimals, BigDecimal value)
            throws JRfcJniException {
        return set(parameter, RfcType.BCD, p -> p.setBcd(parameter, length, decimals, value));
    }

    public UnitCall setBytes(String parameter, int length, byte[] value) throws JRfcJniException {
        return set(parameter, RfcType.BYTE, p -> p.setHex(parameter, RfcType.BYTE, length, value));
    }

    public UnitCall setInt(String parameter, int value) throws JRfcJniException {
        return set(parameter, RfcType.INT, p -> p.setInt(parameter, value));
    }

    public UnitCall setInt1(String parameter, byte value) throws JRfcJniException {
        return set(parameter, RfcType.INT1, p -> p.setInt1(parameter, value));
    }

    public UnitCall setInt2(String parameter, short value) throws JRfcJniException {
        return set(parameter, RfcType.INT2, p -> p.setInt2(parameter, value));
    }

    public UnitCall setDouble(String parameter, double value) throws JRfcJniException {
        return set(parameter, RfcType.FLOAT, p -> p.setDouble(parameter, value));
    }
}
