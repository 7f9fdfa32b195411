package com.tarvik.sap.bapi.jni;

import java.math.BigDecimal;
import java.util.HashMap;
import java.util.Map;

/**
 * A list of scalar RFC parameters, held natively in the layout the RFC library reads.
 *
 * <p>Parameters are addressed by name: the first use of a name takes the next free entry, later
 * uses replace it. Values are converted by the bridge: character values are padded with blanks,
 * blank dates and times become all '0', numeric texts are right-aligned behind '0's, and
 * decimals are packed. A list used for received values declares each one with
 * {@link #export(String, int)} before the call and reads it afterwards.
 *
 * <p>Not safe for use by several threads at once. Close it to free the native list.
 */
public final class RfcParameter implements AutoCloseable {
    static {
        NativeLibrary.load();
    }

    private final int capacity;
    private final Map<String, Integer> indexes = new HashMap<>();
    private long list;
    private String codePage = RfcText.DEFAULT_CODE_PAGE;

    /**
     * Makes a list for up to {@code capacity} parameters (and the empty entry that ends it for
     * the RFC library).
     */
    public RfcParameter(int capacity) throws JRfcJniException {
        this.capacity = capacity;
        this.list = initialize_n(capacity, capacity + 1);
    }

    /** The native list's address, for the bridge's classes that pass it to the RFC library. */
    public long handle() {
        return list;
    }

    @Override
    public void close() {
        if (list != 0) {
            delete(list);
            list = 0;
        }
    }

    /** Forgets every parameter, as in a new list: for one list that serves call after call. */
    public void clear() {
        if (!indexes.isEmpty()) {
            clear(list);
            indexes.clear();
        }
    }

    /** The code page CHAR values are written and read in ({@link RfcText}). */
    public String codePage() {
        return codePage;
    }

    /** Writes and reads CHAR values in this code page: the connection's. */
    public RfcParameter codePage(String newCodePage) {
        RfcText.charset(newCodePage);
        this.codePage = newCodePage;
        return this;
    }

    /**
     * A character value of {@code length} bytes in the list's code page, padded with blanks.
     * A character the code page cannot hold, or a value longer than {@code length} bytes, is
     * refused.
     */
    public RfcParameter setChar(String name, int length, String value) throws JRfcJniException {
        return setBytes(name, RfcType.CHAR, length,
                RfcText.terminatedValue(value, codePage, name, length));
    }

    /** A date as "YYYYMMDD"; a blank or empty one becomes "00000000". */
    public RfcParameter setDate(String name, String value) throws JRfcJniException {
        return setBytes(name, RfcType.DATE, 8, RfcText.terminated(value));
    }

    /** A time as "HHMMSS"; a blank or empty one becomes "000000". */
    public RfcParameter setTime(String name, String value) throws JRfcJniException {
        return setBytes(name, RfcType.TIME, 6, RfcText.terminated(value));
    }

    /** A numeric text of {@code length} digits, right-aligned behind '0's. */
    public RfcParameter setNum(String name, int length, String digits) throws JRfcJniException {
        return setBytes(name, RfcType.NUM, length, RfcText.terminated(digits));
    }

    /** The value's bytes as a value of the given type and length, converted by its type. */
    public RfcParameter setBytes(String name, int type, int length, byte[] value)
            throws JRfcJniException {
        setBytes(list, indexFor(name), RfcText.terminated(name), type, length, value);
        return this;
    }

    /** The value's bytes as a value of the given type and length, converted by its type. */
    public RfcParameter setHex(String name, int type, int length, byte[] value)
            throws JRfcJniException {
        setHex(list, indexFor(name), RfcText.terminated(name), type, length, value);
        return this;
    }

    /** A packed decimal of {@code length} bytes (1 to 16) with {@code decimals} fraction digits. */
    public RfcParameter setBcd(String name, int length, int decimals, BigDecimal value)
            throws JRfcJniException {
        return setBcd(name, length, decimals, value.toPlainString());
    }

    /** A packed decimal from a text such as "-12.5". */
    public RfcParameter setBcd(String name, int length, int decimals, String value)
            throws JRfcJniException {
        setBcdNum(list, indexFor(name), RfcText.terminated(name), length, decimals, value);
        return this;
    }

    public RfcParameter setInt(String name, int value) throws JRfcJniException {
        setInt(list, indexFor(name), RfcText.terminated(name), value);
        return this;
    }

    public RfcParameter setInt1(String name, byte value) throws JRfcJniException {
        setInt1(list, indexFor(name), RfcText.terminated(name), value);
        return this;
    }

    public RfcParameter setInt2(String name, short value) throws JRfcJniException {
        setInt2(list, indexFor(name), RfcText.terminated(name), value);
        return this;
    }

    public RfcParameter setDouble(String name, double value) throws JRfcJniException {
        setDouble(list, indexFor(name), RfcText.terminated(name), value);
        return this;
    }

    /**
     * Declares a value to be received, of a type with a fixed length: DATE, TIME, FLOAT, INT,
     * INT2 or INT1.
     */
    public RfcParameter export(String name, int type) throws JRfcJniException {
        setExport(list, indexFor(name), type, RfcText.terminated(name));
        return this;
    }

    /** Declares a value to be received, of any type and the given length. */
    public RfcParameter export(String name, int type, int length) throws JRfcJniException {
        setExport(list, indexFor(name), type, RfcText.terminated(name), length);
        return this;
    }

    /** A CHAR, DATE, TIME or NUM value as text in the list's code page, without trailing blanks. */
    public String getText(String name) throws JRfcJniException {
        return RfcText.value(getBytes(name), codePage);
    }

    /** A CHAR, DATE, TIME or NUM value's bytes, without trailing blanks. */
    public byte[] getBytes(String name) throws JRfcJniException {
        return getBytes(list, indexOf(name));
    }

    /** The value's bytes exactly as stored. */
    public byte[] getHex(String name) throws JRfcJniException {
        return getHex(list, indexOf(name));
    }

    /** A packed decimal as text with every digit, such as "-012.50". */
    public String getBcd(String name, int decimals) throws JRfcJniException {
        return getBcdNum(list, indexOf(name), decimals);
    }

    /** A packed decimal as a number. */
    public BigDecimal getDecimal(String name, int decimals) throws JRfcJniException {
        return new BigDecimal(getBcd(name, decimals));
    }

    public int getInt(String name) throws JRfcJniException {
        return getInt(list, indexOf(name));
    }

    public byte getInt1(String name) throws JRfcJniException {
        return getInt1(list, indexOf(name));
    }

    public short getInt2(String name) throws JRfcJniException {
        return getInt2(list, indexOf(name));
    }

    public double getDouble(String name) throws JRfcJniException {
        return getDouble(list, indexOf(name));
    }

    private int indexFor(String name) {
        Integer index = indexes.get(name);
        if (index != null) {
            return index;
        }
        if (indexes.size() == capacity) {
            throw new IllegalStateException("all " + capacity + " parameters are set; no room for "
                    + name);
        }
        indexes.put(name, indexes.size());
        return indexes.size() - 1;
    }

    private int indexOf(String name) {
        Integer index = indexes.get(name);
        if (index == null) {
            throw new IllegalArgumentException("no parameter " + name);
        }
        return index;
    }

    // The natives. list: the address from initialize_n; index: the entry, from 0.

    static native long initialize_n(int capacity, int count) throws JRfcJniException;

    static native void delete(long list);

    static native void clear(long list);

    static native void setExport(long list, int index, int type, byte[] name)
            throws JRfcJniException;

    static native void setExport(long list, int index, int type, byte[] name, int length)
            throws JRfcJniException;

    static native void setBytes(long list, int index, byte[] name, int type, int length,
            byte[] value) throws JRfcJniException;

    static native void setHex(long list, int index, byte[] name, int type, int length,
            byte[] value) throws JRfcJniException;

    static native void setBcdNum(long list, int index, byte[] name, int length, int decimals,
            String value) throws JRfcJniException;

    static native void setInt(long list, int index, byte[] name, int value)
            throws JRfcJniException;

    static native void setInt1(long list, int index, byte[] name, byte value)
            throws JRfcJniException;

    static native void setInt2(long list, int index, byte[] name, short value)
            throws JRfcJniException;

    static native void setDouble(long list, int index, byte[] name, double value)
            throws JRfcJniException;

    static native byte[] getBytes(long list, int index) throws JRfcJniException;

    static native byte[] getHex(long list, int index) throws JRfcJniException;

    static native String getBcdNum(long list, int index, int decimals) throws JRfcJniException;

    static native int getInt(long list, int index) throws JRfcJniException;

    static native byte getInt1(long list, int index) throws JRfcJniException;

    static native short getInt2(long list, int index) throws JRfcJniException;

    static native double getDouble(long list, int index) throws JRfcJniException;
}
