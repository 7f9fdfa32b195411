package com.tarvik.sap.bapi.jni;

import java.math.BigDecimal;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Iterator;
import java.util.List;
import java.util.Map;
import java.util.NoSuchElementException;

/**
 * An ABAP structure or internal table with row and field access.
 *
 * <p>The row layout is described once as a {@link Layout}; it is installed in the RFC library
 * once per structure name and settings, and later tables of the same structure reuse it. Field
 * operations act on the current row: after {@link #getRow(int)} on the table's own line, after
 * {@link #lockRow(int)} on a copy that {@link #updateRow(int)} writes back. A table in structure
 * mode has one row of its own. {@link #rows()} walks the rows one at a time, without copying
 * the table into Java.
 *
 * <p>An operation that changes the internal table (append, insert, delete, clear) ends the
 * current row when it is the table's own line; field operations then fail until the next
 * {@code getRow}, {@code lockRow} or insert. A current row locked with {@code lockRow} stays.
 *
 * <p>Fields are read from and written into the current row's bytes in Java ({@link
 * FieldCodec}): a row is read with one native call when it becomes current, and each setter
 * writes its field's bytes into the row with one native call. A walk from row to row reads
 * the rows ahead of it in batches, with one native call each. Rows appended one after the other
 * go to the native table in batches too, with one native call each; a batch is sent before
 * anything else is done with the table, by this object or by a call it is passed to, so that
 * every reader sees the rows in the order they were appended.
 *
 * <p>The native calls for one table are serialised on this object's monitor. Close the table
 * before its {@link JniSettings}.
 */
public final class Table implements AutoCloseable, Iterable<Table.Row> {
    static {
        NativeLibrary.load();
    }

    /** Flag of a table whose rows are lines of an internal table. */
    public static final int INTERNAL_TABLE = 1;

    // The operation texts of the field natives, which the Java field access gives its refusals.
    private static final String GET_BYTES = "getBytes(long, int)";
    private static final String GET_HEX = "getHex(long, int)";
    private static final String GET_BCD_NUM = "getBcdNum(long, int)";
    private static final String GET_INT = "getInt(long, int)";
    private static final String GET_INT1 = "getInt1(long, int)";
    private static final String GET_INT2 = "getInt2(long, int)";
    private static final String GET_DOUBLE = "getDouble(long, int)";
    private static final String SET_BYTES = "setBytes(long, int, byte[])";
    private static final String SET_HEX = "setHex(long, int, byte[])";
    private static final String SET_BCD_NUM = "setBcdNum(long, int, String)";
    private static final String SET_INT = "setInt(long, int, int)";
    private static final String SET_INT1 = "setInt1(long, int, byte)";
    private static final String SET_INT2 = "setInt2(long, int, short)";
    private static final String SET_DOUBLE = "setDouble(long, int, double)";
    // What readCurrentRow and writeField give when there is no current row.
    private static final int NO_CURRENT_ROW = 1;
    // The bytes a walk reads ahead with one native call: enough rows that the call costs
    // little per row, few enough that they stay in the cache until they are read.
    private static final int READ_AHEAD_BYTES = 16 * 1024;
    // The bytes of rows appended and not yet sent, for the same reason.
    private static final int APPEND_BATCH_BYTES = 16 * 1024;

    /**
     * A field of the row layout.
     *
     * @param name the field's name
     * @param type the RFC type ({@link RfcType})
     * @param length its length in bytes
     * @param decimals fraction digits of a packed field
     * @param offset where it starts within the row
     */
    public record Field(String name, int type, int length, int decimals, int offset) {
    }

    /**
     * The row layout of a structure: its name (at most 32 characters), the length of a row and
     * its fields. Describe it once and make any number of tables of it.
     */
    public record Layout(String structure, int rowLength, List<Field> fields) {
        public Layout {
            fields = List.copyOf(fields);
        }

        /** A layout whose fields follow each other from offset 0, in the order given. */
        public static Builder of(String structure) {
            return new Builder(structure);
        }
    }

    /** Builds a {@link Layout} field after field, each starting where the previous ended. */
    public static final class Builder {
        private final String structure;
        private final List<Field> fields = new ArrayList<>();
        private int offset;

        private Builder(String structure) {
            this.structure = structure;
        }

        public Builder field(String name, int type, int length) {
            return field(name, type, length, 0);
        }

        public Builder field(String name, int type, int length, int decimals) {
            fields.add(new Field(name, type, length, decimals, offset));
            offset += length;
            return this;
        }

        public Layout build() {
            return new Layout(structure, offset, fields);
        }
    }

    /**
     * A row met by {@link Table#rows()}: reads and writes its fields by name. The row is the
     * table's current row until the walk moves on or the table changes.
     */
    public final class Row {
        private final int index;

        private Row(int index) {
            this.index = index;
        }

        /** The row's index, from 0. */
        public int index() {
            return index;
        }

        /** The row's bytes. */
        public byte[] bytes() throws JRfcJniException {
            return getRow(index);
        }

        public String getText(String field) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                return currentText(field);
            }
        }

        public BigDecimal getDecimal(String field) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                return currentDecimal(field);
            }
        }

        public int getInt(String field) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                return currentInt(field);
            }
        }

        public double getDouble(String field) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                return currentDouble(field);
            }
        }

        public byte[] getHex(String field) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                return currentHex(field);
            }
        }

        /** Writes into the current row: the table's own line, or the copy of a locked row. */
        public void setText(String field, String value) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                Table.this.setText(field, value);
            }
        }

        public void setDecimal(String field, BigDecimal value) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                Table.this.setDecimal(field, value);
            }
        }

        public void setInt(String field, int value) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                Table.this.setInt(field, value);
            }
        }

        public void setDouble(String field, double value) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                Table.this.setDouble(field, value);
            }
        }

        public void setHex(String field, byte[] value) throws JRfcJniException {
            synchronized (Table.this) {
                select();
                Table.this.setHex(field, value);
            }
        }

        // Called with the table's monitor held.
        private void select() throws JRfcJniException {
            if (current != index) {
                moveTo(index);
            }
        }
    }

    private final Layout layout;
    private final Map<String, Integer> fieldIndexes = new HashMap<>();
    private long record;
    // The row this object made current, or -1: saves a native call per field while walking.
    private int current = -1;
    // The current row's bytes as this object last read or wrote them, when rowRead: the field
    // getters decode them, the setters keep them equal to the row.
    private final byte[] rowBytes;
    private boolean rowRead;
    // Rows read ahead by a walk, aheadCount of them from row aheadFirst on (made lazily, for an
    // internal table only), as they were when read and as this object wrote them since. The
    // native table's current row, nativeRow, stays where it is while the walk moves on through
    // them; nativeBehind says that it is not the current row, and a native call that works on
    // the current row first catches it up.
    private final boolean internalTable;
    private byte[] ahead;
    private int aheadFirst;
    private int aheadCount;
    private int nativeRow;
    private boolean nativeBehind;
    // Rows appended after the native table took one (so it has an internal table to take
    // them): pendingRows of them wait in appended. Any other native call sends them first
    // (flushed) and ends the batch, so that the next append reaches the native table again.
    private boolean batching;
    private byte[] appended;
    private int pendingRows;
    private String codePage = RfcText.DEFAULT_CODE_PAGE;
    private Charset charset = RfcText.charset(codePage);

    /**
     * Describes a structure or internal table and installs its layout when needed.
     *
     * @param settings the settings whose structure cache the table uses
     * @param structure the structure's name (at most 32 characters)
     * @param flags {@link #INTERNAL_TABLE} for an internal table, 0 for a structure
     * @param rowLength the length of one row in bytes
     * @param fields the row layout
     */
    public Table(JniSettings settings, String structure, int flags, int rowLength,
            List<Field> fields) throws JRfcJniException {
        this(settings, new Layout(structure, rowLength, fields), flags);
    }

    /**
     * A table of the layout: {@link #INTERNAL_TABLE} for an internal table (make it with
     * {@link #create()} or pass it to a call), 0 for a structure with one row of its own.
     */
    public Table(JniSettings settings, Layout layout, int flags) throws JRfcJniException {
        this.layout = layout;
        this.rowBytes = new byte[Math.max(layout.rowLength(), 0)];
        this.internalTable = (flags & INTERNAL_TABLE) != 0;
        List<Field> fields = layout.fields();
        record = initialize(settings.record(), flags, RfcText.terminated(layout.structure()),
                fields.size());
        for (int index = 0; index < fields.size(); index++) {
            fieldIndexes.put(fields.get(index).name(), index);
        }
        try {
            describe();
        } catch (JRfcJniException | RuntimeException e) {
            close();
            throw e;
        }
    }

    // Gives the native table its layout, installed when the structure is not cached yet, and
    // a new, empty work row as its current row.
    private void describe() throws JRfcJniException {
        if (checkRfcHandle(record, layout.rowLength()) == 0) {
            List<Field> fields = layout.fields();
            for (int index = 0; index < fields.size(); index++) {
                Field field = fields.get(index);
                setFieldInfo(record, index, RfcText.terminated(field.name()), field.type(),
                        field.length(), field.decimals(), field.offset());
            }
            rfcInstallStructure(record, layout.rowLength());
        }
    }

    /** The layout this table was made with. */
    public Layout layout() {
        return layout;
    }

    /** The code page CHAR fields are written and read in ({@link RfcText}). */
    public synchronized String codePage() {
        return codePage;
    }

    /** Writes and reads CHAR fields in this code page: the connection's. */
    public synchronized Table codePage(String newCodePage) {
        this.charset = RfcText.charset(newCodePage);
        this.codePage = newCodePage;
        return this;
    }

    /**
     * The rows from the first to the last, each made current in turn. The count is read when
     * the walk starts; the table should not grow or shrink during it.
     */
    @Override
    public Iterator<Row> iterator() {
        final int count;
        try {
            count = rowCount();
        } catch (JRfcJniException e) {
            throw new IllegalStateException(e);
        }
        return new Iterator<>() {
            private int next;

            @Override
            public boolean hasNext() {
                return next < count;
            }

            @Override
            public Row next() {
                if (next >= count) {
                    throw new NoSuchElementException();
                }
                return new Row(next++);
            }
        };
    }

    /** The rows, for a for-each loop. */
    public Iterable<Row> rows() {
        return this;
    }

    /** Row {@code index} (from 0), for reading and writing its fields by name. */
    public Row row(int index) {
        return new Row(index);
    }

    /** Appends an empty row and returns it, for filling field by field. */
    public synchronized Row newRow() throws JRfcJniException {
        appendEmptyRow();
        return new Row(rowCount() - 1);
    }

    /** The native table record with every appended row in it, for table parameter lists. */
    synchronized long record() {
        sendAppendedRows();
        return record;
    }

    /**
     * Sends the rows appended and not sent yet to the native table, before a call that the
     * table is passed to reads or replaces its rows.
     *
     * @throws IllegalStateException when the native table refuses them (they stay pending)
     */
    synchronized void sendAppendedRows() {
        try {
            flushed();
        } catch (JRfcJniException e) {
            throw new IllegalStateException(e);
        }
    }

    /**
     * Frees the native table record (and the internal table it made); rows appended and not
     * sent yet go to the internal table first, which may outlive this object.
     *
     * @throws IllegalStateException when the native table refuses them; the record is freed
     */
    @Override
    public synchronized void close() {
        try {
            if (record != 0) {
                sendAppendedRows();
            }
        } finally {
            forgetRow();
            batching = false;
            pendingRows = 0;
            if (record != 0) {
                delete(record);
                record = 0;
            }
        }
    }

    /** Makes an empty internal table owned by this object. */
    public synchronized void create() throws JRfcJniException {
        forgetRow();
        createTable(flushed());
    }

    /** Removes every row. */
    public synchronized void clear() throws JRfcJniException {
        forgetRow();
        freeTable(flushed());
    }

    /**
     * Makes an internal table as it was right after {@link #create()}: no rows, and an empty
     * work row as the current row. For one table that serves call after call.
     */
    public synchronized void reset() throws JRfcJniException {
        clear();
        describe();
    }

    public synchronized int rowCount() throws JRfcJniException {
        return getRowCount(flushed());
    }

    /**
     * Appends the row: shorter rows are followed by zero bytes, longer ones cut at the row
     * length. After the first, rows appended one after the other are sent in batches.
     */
    public synchronized void appendRow(byte[] row) throws JRfcJniException {
        forgetRow();
        if (batching && row != null) {
            int rowLength = rowBytes.length;
            if ((pendingRows + 1) * rowLength > appended.length) {
                sendPending();
            }
            int at = pendingRows * rowLength;
            int length = Math.min(row.length, rowLength);
            System.arraycopy(row, 0, appended, at, length);
            Arrays.fill(appended, at + length, at + rowLength, (byte) 0);
            pendingRows++;
            return;
        }
        appendRowHeld(flushed(), row);
        startBatch(row);
    }

    // The native table took the row, so it has an internal table to take the next ones in
    // batches; a null row was refused after its zero-filled line was appended.
    private void startBatch(byte[] row) {
        int rowLength = rowBytes.length;
        if (row == null || rowLength == 0 || APPEND_BATCH_BYTES / rowLength < 2) {
            return;
        }
        if (appended == null) {
            appended = new byte[APPEND_BATCH_BYTES / rowLength * rowLength];
        }
        batching = true;
    }

    // The record, for a native call on it: the rows appended and not sent yet are sent first,
    // and the batch ends.
    private long flushed() throws JRfcJniException {
        batching = false;
        if (pendingRows > 0) {
            sendPending();
        }
        return record;
    }

    // The pending rows sent with one native call. Should the internal table refuse a line,
    // the row is appended alone, so that the refusal is raised as appendRow raises it; the
    // rows not taken stay pending, in order, for the next send.
    private void sendPending() throws JRfcJniException {
        int rowLength = rowBytes.length;
        int sent = 0;
        try {
            while (sent < pendingRows) {
                sent += appendRowsHeld(record, appended, sent, pendingRows - sent);
                if (sent < pendingRows) {
                    appendRowHeld(record, Arrays.copyOfRange(appended, sent * rowLength,
                            (sent + 1) * rowLength));
                    sent++;
                }
            }
        } finally {
            System.arraycopy(appended, sent * rowLength, appended, 0,
                    (pendingRows - sent) * rowLength);
            pendingRows -= sent;
        }
    }

    public synchronized void appendEmptyRow() throws JRfcJniException {
        forgetRow();
        appendEmptyRow(flushed());
    }

    /** Inserts a row before {@code row} (from 0) and makes it the current row. */
    public synchronized void insertRow(int row, byte[] data) throws JRfcJniException {
        forgetRow();
        insertRow(flushed(), row, data);
        current = row;
    }

    /** Inserts an empty row before {@code row} (from 0) and makes it the current row. */
    public synchronized void insertEmptyRow(int row) throws JRfcJniException {
        forgetRow();
        insertEmptyRow(flushed(), row);
        current = row;
    }

    public synchronized void deleteRow(int row) throws JRfcJniException {
        forgetRow();
        deleteRow(flushed(), row);
    }

    /** Makes {@code row} the current row and returns its bytes. */
    public synchronized byte[] getRow(int row) throws JRfcJniException {
        moveTo(row);
        return rowBytes.clone();
    }

    /** Makes a copy of {@code row} the current row, for editing. */
    public synchronized void lockRow(int row) throws JRfcJniException {
        forgetRow();
        lockRow(flushed(), row);
        current = row;
    }

    /** Writes the current row back as {@code row}. */
    public synchronized void updateRow(int row) throws JRfcJniException {
        catchUp();
        updateRow(flushed(), row);
        aheadCount = 0;
    }

    /** Forgets which row is current, so that the next access reads it afresh. */
    public synchronized void clearCache() {
        forgetRow();
        clearCache(record);
    }

    /**
     * Forgets the current row on this side only: the native table has already dropped it, as
     * {@link RfcTableParameter} does when it hands the table a new internal table.
     */
    synchronized void forgetRow() {
        current = -1;
        rowRead = false;
        aheadCount = 0;
        nativeBehind = false;
    }

    /** A CHAR, DATE, TIME or NUM field of the current row as text in the table's code page. */
    public synchronized String getText(String field) throws JRfcJniException {
        return currentText(field);
    }

    public synchronized byte[] getHex(String field) throws JRfcJniException {
        return currentHex(field);
    }

    public synchronized BigDecimal getDecimal(String field) throws JRfcJniException {
        return currentDecimal(field);
    }

    public synchronized int getInt(String field) throws JRfcJniException {
        return currentInt(field);
    }

    public synchronized byte getInt1(String field) throws JRfcJniException {
        return FieldCodec.int1Value(rowBytes, readable(field, GET_INT1), GET_INT1);
    }

    public synchronized short getInt2(String field) throws JRfcJniException {
        return FieldCodec.int2Value(rowBytes, readable(field, GET_INT2), GET_INT2);
    }

    public synchronized double getDouble(String field) throws JRfcJniException {
        return currentDouble(field);
    }

    /**
     * A text into a field of the current row, converted by the field's type. A CHAR field takes
     * it in the table's code page: a character the code page cannot hold, or a value longer than
     * the field, is refused.
     */
    public synchronized void setText(String field, String value) throws JRfcJniException {
        int index = fieldIndex(field);
        Field described = layout.fields().get(index);
        byte[] bytes = described.type() == RfcType.CHAR
                ? RfcText.terminatedValue(value, codePage, field, described.length())
                : RfcText.terminated(value);
        // A value Java does not encode goes to the field's native setter, which refuses it with
        // its own texts in its own order; should it take the value after all, the row is read
        // afresh.
        if (bytes == null) {
            unseenWrite();
            setBytes(flushed(), index, null);
            return;
        }
        write(index, SET_BYTES, FieldCodec.filled(writable(index, SET_BYTES), bytes,
                bytes.length));
    }

    public synchronized void setHex(String field, byte[] value) throws JRfcJniException {
        int index = fieldIndex(field);
        if (value == null) {
            unseenWrite();
            setHex(flushed(), index, null);
            return;
        }
        write(index, SET_HEX, FieldCodec.filled(writable(index, SET_HEX), value, value.length));
    }

    public synchronized void setDecimal(String field, BigDecimal value) throws JRfcJniException {
        int index = fieldIndex(field);
        String text = value.toPlainString();
        byte[] packed = FieldCodec.packed(writable(index, SET_BCD_NUM), text);
        if (packed == null) {
            unseenWrite();
            setBcdNum(flushed(), index, text);
            return;
        }
        write(index, SET_BCD_NUM, packed);
    }

    public synchronized void setInt(String field, int value) throws JRfcJniException {
        int index = fieldIndex(field);
        write(index, SET_INT, FieldCodec.filled(writable(index, SET_INT), value));
    }

    public synchronized void setInt1(String field, byte value) throws JRfcJniException {
        int index = fieldIndex(field);
        write(index, SET_INT1, FieldCodec.filled(writable(index, SET_INT1), value));
    }

    public synchronized void setInt2(String field, short value) throws JRfcJniException {
        int index = fieldIndex(field);
        write(index, SET_INT2, FieldCodec.filled(writable(index, SET_INT2), value));
    }

    public synchronized void setDouble(String field, double value) throws JRfcJniException {
        int index = fieldIndex(field);
        write(index, SET_DOUBLE, FieldCodec.filled(writable(index, SET_DOUBLE), value));
    }

    // The getters' work, for them and for Row's, which hold the monitor already.

    private String currentText(String field) throws JRfcJniException {
        return FieldCodec.text(rowBytes, readable(field, GET_BYTES), charset, GET_BYTES);
    }

    private byte[] currentHex(String field) throws JRfcJniException {
        return FieldCodec.bytes(rowBytes, readable(field, GET_HEX));
    }

    private BigDecimal currentDecimal(String field) throws JRfcJniException {
        return FieldCodec.decimal(rowBytes, readable(field, GET_BCD_NUM), GET_BCD_NUM);
    }

    private int currentInt(String field) throws JRfcJniException {
        return FieldCodec.intValue(rowBytes, readable(field, GET_INT), GET_INT);
    }

    private double currentDouble(String field) throws JRfcJniException {
        return FieldCodec.doubleValue(rowBytes, readable(field, GET_DOUBLE), GET_DOUBLE);
    }

    // Row `row` made current and its bytes read, with one native call.
    private void readRow(int row) throws JRfcJniException {
        forgetRow();
        readRowHeld(flushed(), row, rowBytes);
        current = row;
        rowRead = true;
    }

    // Row `row` made current: taken from the rows read ahead when it is one of them, else read.
    private void moveTo(int row) throws JRfcJniException {
        if (readAhead(row)) {
            System.arraycopy(ahead, (row - aheadFirst) * rowBytes.length, rowBytes, 0,
                    rowBytes.length);
            current = row;
            rowRead = true;
            nativeBehind = row != nativeRow;
            return;
        }
        readFrom(row);
    }

    private boolean readAhead(int row) {
        return row >= aheadFirst && row - aheadFirst < aheadCount;
    }

    // Kept apart from moveTo, which every field access of a walk inlines: row `row` read with
    // the rows after it when it follows the current row, as in a walk; else alone, as when rows
    // appended are still to be sent (readRow sends them, so that this stays small).
    private void readFrom(int row) throws JRfcJniException {
        int rowLength = rowBytes.length;
        if (!internalTable || rowLength == 0 || row != current + 1 || pendingRows > 0) {
            readRow(row);
            return;
        }
        forgetRow();
        if (ahead == null) {
            ahead = new byte[Math.max(1, READ_AHEAD_BYTES / rowLength) * rowLength];
        }
        // No rows are pending (see above); the batch ends as flushed ends it.
        batching = false;
        int count = readRowsHeld(record, row, ahead);
        System.arraycopy(ahead, 0, rowBytes, 0, rowLength);
        aheadFirst = row;
        aheadCount = count;
        nativeRow = row;
        current = row;
        rowRead = true;
    }

    // The native table's current row made this object's again, before a native call works on
    // it; the row is read afresh.
    private void catchUp() throws JRfcJniException {
        if (!nativeBehind) {
            return;
        }
        try {
            readRowHeld(flushed(), current, rowBytes);
        } catch (JRfcJniException e) {
            forgetRow();
            throw e;
        }
        nativeRow = current;
        nativeBehind = false;
    }

    // Before a native setter writes into the current row what this object does not see.
    private void unseenWrite() throws JRfcJniException {
        catchUp();
        rowRead = false;
        aheadCount = 0;
    }

    // The field, checked as the field natives check it; the current row's bytes are read.
    private Field readable(String name, String operation) throws JRfcJniException {
        Field field = writable(fieldIndex(name), operation);
        if (!rowRead) {
            if (readCurrentRow(flushed(), rowBytes) == NO_CURRENT_ROW) {
                throw FieldCodec.noCurrentRow(operation);
            }
            rowRead = true;
        }
        return field;
    }

    private Field writable(int index, String operation) throws JRfcJniException {
        if (record == 0) {
            throw FieldCodec.illegalArgument("{long table = 0}", operation);
        }
        Field field = layout.fields().get(index);
        FieldCodec.checkInRow(field, index, layout.rowLength(), operation);
        return field;
    }

    // The field's new bytes into the current row, with one native call.
    private void write(int index, String operation, byte[] bytes) throws JRfcJniException {
        catchUp();
        if (writeField(flushed(), index, bytes) == NO_CURRENT_ROW) {
            throw FieldCodec.noCurrentRow(operation);
        }
        int offset = layout.fields().get(index).offset();
        if (rowRead) {
            System.arraycopy(bytes, 0, rowBytes, offset, bytes.length);
        }
        if (readAhead(current)) {
            System.arraycopy(bytes, 0, ahead, (current - aheadFirst) * rowBytes.length + offset,
                    bytes.length);
        }
    }

    private int fieldIndex(String name) {
        Integer index = fieldIndexes.get(name);
        if (index == null) {
            throw new IllegalArgumentException("no field " + name);
        }
        return index;
    }

    // The natives. table: the record from initialize; row and field count from 0.

    native long initialize(long settings, int flags, byte[] name, int fieldCount)
            throws JRfcJniException;

    native void delete(long table);

    native void setFieldInfo(long table, int field, byte[] name, int type, int length,
            int decimals, int offset) throws JRfcJniException;

    native int checkRfcHandle(long table, int rowLength) throws JRfcJniException;

    native int rfcInstallStructure(long table, int rowLength) throws JRfcJniException;

    native void createTable(long table) throws JRfcJniException;

    native void freeTable(long table) throws JRfcJniException;

    native int getRowCount(long table) throws JRfcJniException;

    native void appendEmptyRow(long table) throws JRfcJniException;

    native void appendRow(long table, byte[] row) throws JRfcJniException;

    native int insertEmptyRow(long table, int row) throws JRfcJniException;

    native int insertRow(long table, int row, byte[] data) throws JRfcJniException;

    native void deleteRow(long table, int row) throws JRfcJniException;

    native byte[] getRow(long table, int row) throws JRfcJniException;

    native void lockRow(long table, int row) throws JRfcJniException;

    native void releaseRow(long table, int row);

    native void updateRow(long table, int row) throws JRfcJniException;

    native void clearCache(long table);

    native byte[] getBytes(long table, int field) throws JRfcJniException;

    native byte[] getHex(long table, int field) throws JRfcJniException;

    native String getBcdNum(long table, int field) throws JRfcJniException;

    native int getInt(long table, int field) throws JRfcJniException;

    native byte getInt1(long table, int field) throws JRfcJniException;

    native short getInt2(long table, int field) throws JRfcJniException;

    native double getDouble(long table, int field) throws JRfcJniException;

    native void setBytes(long table, int field, byte[] value) throws JRfcJniException;

    native void setHex(long table, int field, byte[] value) throws JRfcJniException;

    native void setBcdNum(long table, int field, String value) throws JRfcJniException;

    native void setInt(long table, int field, int value) throws JRfcJniException;

    native void setInt1(long table, int field, byte value) throws JRfcJniException;

    native void setInt2(long table, int field, short value) throws JRfcJniException;

    native void setDouble(long table, int field, double value) throws JRfcJniException;

    // The row bytes behind the Java field access, called with this object's monitor held.

    /** appendRow, the monitor held by the caller. */
    native void appendRowHeld(long table, byte[] row) throws JRfcJniException;

    /**
     * appendRowHeld of {@code count} rows from row {@code from} of {@code rows}, rows of the
     * row length one after the other: the count appended, fewer when the internal table refused
     * a line (not raised).
     */
    native int appendRowsHeld(long table, byte[] rows, int from, int count)
            throws JRfcJniException;

    /** getRow into {@code into}, exactly a row long, the monitor held by the caller. */
    native void readRowHeld(long table, int row, byte[] into) throws JRfcJniException;

    /**
     * readRowHeld of {@code row} into the start of {@code into}, a whole number of rows long,
     * and of the rows after it into the rest, as many as there are: the count of rows read.
     */
    native int readRowsHeld(long table, int row, byte[] into) throws JRfcJniException;

    /** The current row into {@code into}: 0, or 1 when there is none. */
    native int readCurrentRow(long table, byte[] into) throws JRfcJniException;

    /** The field's bytes, exactly its length, into the current row: 0, or 1 without one. */
    native int writeField(long table, int field, byte[] value) throws JRfcJniException;
}
