package com.tarvik.sap.bapi.jni;

import java.math.BigDecimal;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.Charset;
import java.util.HashMap;
import java.util.Map;

/**
 * A list of scalar RFC parameters, held natively in the layout the RFC library reads.
 *
 * <p>Parameters are addressed by name: the first use of a name takes the next free entry, later
 * uses replace it. Values are converted by the bridge: character values are padded with blanks,
 * blank dates and times become all '0', numeric texts are right-aligned behind '0's, and
 * decimals are packed. A list used for received values declares each one with
 * {@link #export(String, int)} before the call and reads it afterwards; declaring it again
 * the same way clears it again, so a value the next call does not return reads as empty, not
 * as the last call's.
 *
 * <p>Not safe for use by several threads at once. Close it to free the native list.
 */
public final class RfcParameter implements AutoCloseable {
    static {
        NativeLibrary.load();
    }

    // A declaration records its type and length when its entry is one of the first 64, whose
    // clearing a single bit of pendingClears can stand for.
    private static final int CLEARED_BY_BIT = 64;
    // The length export(name, type) declares: the type's own.
    private static final int FIXED_LENGTH = -1;

    // A name's entry, with the name's bytes as the bridge takes them and what it was last
    // declared as for receiving (NOT_DECLARED after any set).
    //
    // A CHAR or fixed-width number is then written and read in place, through a view of the
    // native value, without a crossing: the view holds while the native entry keeps the type
    // and length it was made for. A set or declaration of another type or length may move the
    // value, so it drops the view; so does any other kind of set, which this class does not
    // follow.
    private static final class Entry {
        private static final int NOT_DECLARED = Integer.MIN_VALUE;
        private static final int UNKNOWN = Integer.MIN_VALUE;
        final int index;
        final byte[] name;
        int declaredType = NOT_DECLARED;
        int declaredLength;
        // The native entry's type and length after the last native set or declaration.
        int storedType = UNKNOWN;
        int storedLength;
        ByteBuffer view;

        Entry(int index, String name) {
            this.index = index;
            this.name = RfcText.terminated(name);
        }

        long bit() {
            return index < CLEARED_BY_BIT ? 1L << index : 0;
        }

        // After a native set or declaration that left the entry of this type and length.
        void stored(int type, int length) {
            if (type != storedType || length != storedLength) {
                view = null;
            }
            storedType = type;
            storedLength = length;
        }
    }

    private final int capacity;
    private final Map<String, Entry> entries = new HashMap<>();
    private long list;
    private String codePage = RfcText.DEFAULT_CODE_PAGE;
    private Charset charset = RfcText.charset(codePage);
    // Where getText reads a value's bytes, grown to the longest text read so far.
    private byte[] textBytes = new byte[64];
    // Entries declared again the same way, whose values the native list clears before it is
    // next read or handed out: one native call for all of them instead of one each.
    private long pendingClears;

    /**
     * Makes a list for up to {@code capacity} parameters (and the empty entry that ends it for
     * the RFC library).
     */
    public RfcParameter(int capacity) throws JRfcJniException {
        this.capacity = capacity;
        this.list = initialize_n(capacity, capacity + 1);
    }

    /**
     * The native list's address, for the bridge's classes that pass it to the RFC library; the
     * values declared again are cleared first.
     */
    public long handle() {
        clearPending();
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
        if (!entries.isEmpty()) {
            clear(list);
            entries.clear();
            pendingClears = 0;
        }
    }

    /** The code page CHAR values are written and read in ({@link RfcText}). */
    public String codePage() {
        return codePage;
    }

    /** Writes and reads CHAR values in this code page: the connection's. */
    public RfcParameter codePage(String newCodePage) {
        this.charset = RfcText.charset(newCodePage);
        this.codePage = newCodePage;
        return this;
    }

    /**
     * A character value of {@code length} bytes in the list's code page, padded with blanks.
     * A character the code page cannot hold, or a value longer than {@code length} bytes, is
     * refused.
     */
    public RfcParameter setChar(String name, int length, String value) throws JRfcJniException {
        Entry entry = settable(name);
        ByteBuffer view = value == null ? null : viewOf(entry, RfcType.CHAR, length);
        if (view != null && RfcText.putPadded(view, value)) {
            return this;
        }
        setBytes(list, entry.index, entry.name, RfcType.CHAR, length,
                RfcText.terminatedValue(value, codePage, name, length));
        entry.stored(RfcType.CHAR, length);
        return this;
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
        Entry entry = settable(name);
        setBytes(list, entry.index, entry.name, type, length, value);
        entry.stored(Entry.UNKNOWN, 0);
        return this;
    }

    /** The value's bytes as a value of the given type and length, converted by its type. */
    public RfcParameter setHex(String name, int type, int length, byte[] value)
            throws JRfcJniException {
        Entry entry = settable(name);
        setHex(list, entry.index, entry.name, type, length, value);
        entry.stored(Entry.UNKNOWN, 0);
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
        Entry entry = settable(name);
        setBcdNum(list, entry.index, entry.name, length, decimals, value);
        entry.stored(Entry.UNKNOWN, 0);
        return this;
    }

    public RfcParameter setInt(String name, int value) throws JRfcJniException {
        return setNumber(name, RfcType.INT, Integer.BYTES, view -> view.putInt(0, value),
                entry -> setInt(list, entry.index, entry.name, value));
    }

    public RfcParameter setInt1(String name, byte value) throws JRfcJniException {
        return setNumber(name, RfcType.INT1, Byte.BYTES, view -> view.put(0, value),
                entry -> setInt1(list, entry.index, entry.name, value));
    }

    public RfcParameter setInt2(String name, short value) throws JRfcJniException {
        return setNumber(name, RfcType.INT2, Short.BYTES, view -> view.putShort(0, value),
                entry -> setInt2(list, entry.index, entry.name, value));
    }

    public RfcParameter setDouble(String name, double value) throws JRfcJniException {
        return setNumber(name, RfcType.FLOAT, Double.BYTES, view -> view.putDouble(0, value),
                entry -> setDouble(list, entry.index, entry.name, value));
    }

    private interface InPlace {
        void put(ByteBuffer view);
    }

    private interface Natively {
        void set(Entry entry) throws JRfcJniException;
    }

    // A fixed-width number: in place when the entry already is of its type, else by the native.
    private RfcParameter setNumber(String name, int type, int size, InPlace inPlace,
            Natively natively) throws JRfcJniException {
        Entry entry = settable(name);
        ByteBuffer view = viewOf(entry, type, size);
        if (view != null) {
            inPlace.put(view);
        } else {
            natively.set(entry);
            entry.stored(type, size);
        }
        return this;
    }

    /**
     * Declares a value to be received, of a type with a fixed length: DATE, TIME, FLOAT, INT,
     * INT2 or INT1.
     */
    public RfcParameter export(String name, int type) throws JRfcJniException {
        Entry entry = entryFor(name);
        if (!declaredAgain(entry, type, FIXED_LENGTH)) {
            setExport(list, entry.index, type, entry.name);
            declared(entry, type, FIXED_LENGTH);
            entry.stored(type, fixedLength(type));
        }
        return this;
    }

    /** Declares a value to be received, of any type and the given length. */
    public RfcParameter export(String name, int type, int length) throws JRfcJniException {
        Entry entry = entryFor(name);
        // A negative length is the bridge's to refuse each time.
        if (length < 0 || !declaredAgain(entry, type, length)) {
            setExport(list, entry.index, type, entry.name, length);
            declared(entry, type, length);
            entry.stored(type, length);
        }
        return this;
    }

    /** A CHAR, DATE, TIME or NUM value as text in the list's code page, without trailing blanks. */
    public String getText(String name) throws JRfcJniException {
        Entry entry = readable(name);
        int index = entry.index;
        ByteBuffer view = viewOf(entry, RfcType.CHAR, entry.storedLength);
        if (view != null) {
            if (textBytes.length < view.capacity()) {
                textBytes = new byte[view.capacity()];
            }
            int length = RfcText.getTrimmed(view, textBytes);
            return new String(textBytes, 0, length, charset);
        }
        int length = getBytesInto(list, index, textBytes);
        if (length > textBytes.length) {
            textBytes = new byte[length];
            length = getBytesInto(list, index, textBytes);
        }
        return length < 0 ? null : new String(textBytes, 0, length, charset);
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
        Entry entry = readable(name);
        ByteBuffer view = viewOf(entry, RfcType.INT, Integer.BYTES);
        return view != null ? view.getInt(0) : getInt(list, entry.index);
    }

    public byte getInt1(String name) throws JRfcJniException {
        Entry entry = readable(name);
        ByteBuffer view = viewOf(entry, RfcType.INT1, Byte.BYTES);
        return view != null ? view.get(0) : getInt1(list, entry.index);
    }

    public short getInt2(String name) throws JRfcJniException {
        Entry entry = readable(name);
        ByteBuffer view = viewOf(entry, RfcType.INT2, Short.BYTES);
        return view != null ? view.getShort(0) : getInt2(list, entry.index);
    }

    public double getDouble(String name) throws JRfcJniException {
        Entry entry = readable(name);
        ByteBuffer view = viewOf(entry, RfcType.FLOAT, Double.BYTES);
        return view != null ? view.getDouble(0) : getDouble(list, entry.index);
    }

    private Entry entryFor(String name) {
        Entry entry = entries.get(name);
        if (entry != null) {
            return entry;
        }
        if (entries.size() == capacity) {
            throw new IllegalStateException("all " + capacity + " parameters are set; no room for "
                    + name);
        }
        entry = new Entry(entries.size(), name);
        entries.put(name, entry);
        return entry;
    }

    // A set replaces whatever the entry was declared as, and clears it itself.
    private Entry settable(String name) {
        Entry entry = entryFor(name);
        forget(entry);
        return entry;
    }

    // Whether the entry already is so declared on an open list; if so it is only to be cleared.
    private boolean declaredAgain(Entry entry, int type, int length) {
        if (list == 0 || entry.declaredType != type || entry.declaredLength != length) {
            forget(entry);
            return false;
        }
        pendingClears |= entry.bit();
        return true;
    }

    // After the native list declared the entry, which cleared its value.
    private void declared(Entry entry, int type, int length) {
        if (entry.bit() != 0) {
            entry.declaredType = type;
            entry.declaredLength = length;
        }
    }

    private void forget(Entry entry) {
        entry.declaredType = Entry.NOT_DECLARED;
        pendingClears &= ~entry.bit();
    }

    private int indexOf(String name) {
        return readable(name).index;
    }

    // The entry of a value to read, once the values declared again are cleared.
    private Entry readable(String name) {
        Entry entry = entries.get(name);
        if (entry == null) {
            throw new IllegalArgumentException("no parameter " + name);
        }
        clearPending();
        return entry;
    }

    // The view of the entry's native value when the entry is of this type and length (made at
    // its first use, in one crossing); null otherwise, and for a closed list or an empty value.
    private ByteBuffer viewOf(Entry entry, int type, int length) throws JRfcJniException {
        if (list == 0 || entry.storedType != type || entry.storedLength != length || length <= 0) {
            return null;
        }
        if (entry.view == null) {
            ByteBuffer view = valueView(list, entry.index);
            if (view == null || view.capacity() != length) {
                return null;
            }
            entry.view = view.order(ByteOrder.nativeOrder());
        }
        return entry.view;
    }

    // The length export(name, type) declares a type with.
    private static int fixedLength(int type) {
        switch (type) {
            case RfcType.DATE:
            case RfcType.FLOAT:
                return 8;
            case RfcType.TIME:
                return 6;
            case RfcType.INT:
                return 4;
            case RfcType.INT2:
                return 2;
            case RfcType.INT1:
                return 1;
            default:
                return Entry.UNKNOWN;
        }
    }

    // The entries whose values are to be cleared, which the caller's native then clears (bit i
    // for entry i, as clearValues takes them); none for a closed list.
    long takePendingClears() {
        long clears = list == 0 ? 0 : pendingClears;
        pendingClears = 0;
        return clears;
    }

    private void clearPending() {
        if (pendingClears != 0 && list != 0) {
            clearValues(list, pendingClears);
        }
        pendingClears = 0;
    }

    // The natives. list: the address from initialize_n; index: the entry, from 0.

    static native long initialize_n(int capacity, int count) throws JRfcJniException;

    static native void delete(long list);

    static native void clear(long list);

    static native void clearValues(long list, long entries);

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

    // Copies the text into `into` when it fits; returns its length either way.
    static native int getBytesInto(long list, int index, byte[] into) throws JRfcJniException;

    static native byte[] getHex(long list, int index) throws JRfcJniException;

    static native String getBcdNum(long list, int index, int decimals) throws JRfcJniException;

    // The entry's value in place, for as long as the entry keeps its type and length; null for
    // an entry without a value.
    static native ByteBuffer valueView(long list, int index) throws JRfcJniException;

    static native int getInt(long list, int index) throws JRfcJniException;

    static native byte getInt1(long list, int index) throws JRfcJniException;

    static native short getInt2(long list, int index) throws JRfcJniException;

    static native double getDouble(long list, int index) throws JRfcJniException;
}
