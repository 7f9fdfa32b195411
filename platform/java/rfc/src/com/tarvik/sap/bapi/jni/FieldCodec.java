package com.tarvik.sap.bapi.jni;

import java.lang.invoke.MethodHandles;
import java.lang.invoke.VarHandle;
import java.math.BigDecimal;
import java.nio.ByteOrder;
import java.nio.charset.Charset;
import java.util.Arrays;

/**
 * Field values of a row read from and written into the row's bytes, by the rules of the
 * bridge's field natives: the same bytes, texts and refusals, without a native call per field.
 *
 * <p>Readers take the row and a field of its layout that lies inside it. Writers return the
 * field's new bytes, exactly its length, as the natives' fill rule makes them from a source:
 * the source is cut at the field's length or followed by zero bytes, then CHAR is padded with
 * blanks, DATE and TIME become all '0' when blank (else padded with blanks) and NUM is
 * right-aligned behind '0's. Numbers are in the platform's byte order, as the natives store
 * them.
 */
final class FieldCodec {
    /** Packed field results, as the native codec gives them. */
    static final int PACKED_OK = 0;
    static final int PACKED_BAD_ARGUMENTS = 1;
    static final int PACKED_BAD_VALUE = 2;
    static final int PACKED_TOO_LONG = 3;

    /** Largest packed field the bridge converts, in bytes: 31 digits and a sign. */
    static final int MAX_PACKED_BYTES = 16;
    /** Characters of the longest packed text: '-', 31 digits and '.'. */
    private static final int PACKED_TEXT_SIZE = 33;
    /** Digits an unscaled long holds whatever they are. */
    private static final int LONG_DIGITS = 18;
    private static final int POSITIVE_SIGN = 0x0C;
    private static final int NEGATIVE_SIGN = 0x0D;

    private static final VarHandle INT =
            MethodHandles.byteArrayViewVarHandle(int[].class, ByteOrder.nativeOrder());
    private static final VarHandle SHORT =
            MethodHandles.byteArrayViewVarHandle(short[].class, ByteOrder.nativeOrder());
    private static final VarHandle DOUBLE =
            MethodHandles.byteArrayViewVarHandle(double[].class, ByteOrder.nativeOrder());

    /** RFC type names as the bridge's "JniInvalidDataType" details give them. */
    private static final String[] TYPE_NAMES = {
        "RFCTYPE_CHAR", "RFCTYPE_DATE", "RFCTYPE_BCD", "RFCTYPE_TIME", "RFCTYPE_BYTE",
        "RFCTYPE_ITAB", "RFCTYPE_NUM", "RFCTYPE_FLOAT", "RFCTYPE_INT", "RFCTYPE_INT2",
        "RFCTYPE_INT1", "unknown", "RFCTYPE_DATE_1", "RFCTYPE_DATE_2", "RFCTYPE_NULL",
        "RFCTYPE_WIDE_2", "RFCTYPE_WIDE_4", "RFCTYPE_STRUCTURE", "RFCTYPE_ABAP4OBJECT",
        "RFCTYPE_IUNKNOWN", "RFCTYPE_WSTRING", "RFCTYPE_SAPAUTOMATION", "RFCTYPE_STUB",
        "RFCTYPE_WIRE_OBJECT",
    };

    private FieldCodec() {
    }

    // Reading.

    /**
     * A CHAR, DATE or TIME field as its text without trailing blanks (up to its first zero
     * byte); NUM normalised behind '0's.
     *
     * @param operation the operation text a refusal of another type names
     */
    static String text(byte[] row, Table.Field field, Charset charset, String operation)
            throws JRfcJniException {
        int type = field.type();
        if (type == RfcType.CHAR || type == RfcType.DATE || type == RfcType.TIME) {
            return new String(row, field.offset(), trimmedLength(row, field.offset(),
                    field.length()), charset);
        }
        if (type == RfcType.NUM && isNormal(row, field.offset(), field.length())) {
            return new String(row, field.offset(), field.length(), charset);
        }
        return new String(characterBytes(row, field, operation), charset);
    }

    /** The bytes {@link #text} decodes. */
    static byte[] characterBytes(byte[] row, Table.Field field, String operation)
            throws JRfcJniException {
        int offset = field.offset();
        switch (field.type()) {
            case RfcType.CHAR, RfcType.DATE, RfcType.TIME -> {
                return Arrays.copyOfRange(row, offset,
                        offset + trimmedLength(row, offset, field.length()));
            }
            case RfcType.NUM -> {
                byte[] copy = Arrays.copyOfRange(row, offset, offset + field.length());
                return Arrays.copyOf(copy, normalise(copy, (byte) '0'));
            }
            default -> throw invalidType(field, operation, typeName(field.type()));
        }
    }

    /** The field's bytes as they are, whatever its type. */
    static byte[] bytes(byte[] row, Table.Field field) {
        return Arrays.copyOfRange(row, field.offset(), field.offset() + field.length());
    }

    /**
     * A BCD field as a decimal with its decimals as the scale.
     *
     * @throws JRfcJniException "JniInvalidDataType" for another type; "JniBadBCDNumberFormat"
     *     with the field's bytes for a field that does not decode
     */
    static BigDecimal decimal(byte[] row, Table.Field field, String operation)
            throws JRfcJniException {
        checkPacked(field, operation);
        int n = field.length();
        int d = field.decimals();
        if (validShape(n, d) && 2 * n - 1 <= LONG_DIGITS) {
            long unscaled = 0;
            int at = field.offset();
            for (int nibble = 0; nibble < 2 * n - 1; nibble++) {
                int value = nibbleAt(row, at, nibble);
                if (value > 9) {
                    throw badPacked(row, field);
                }
                unscaled = unscaled * 10 + value;
            }
            boolean negative = (row[at + n - 1] & 0x0F) == NEGATIVE_SIGN;
            return BigDecimal.valueOf(negative ? -unscaled : unscaled, d);
        }
        return new BigDecimal(packedText(row, field, operation));
    }

    /** A BCD field as the natives' decimal text (see {@link #decodePacked}). */
    static String packedText(byte[] row, Table.Field field, String operation)
            throws JRfcJniException {
        checkPacked(field, operation);
        String text = decodePacked(row, field.offset(), field.length(), field.decimals());
        if (text == null) {
            throw badPacked(row, field);
        }
        return text;
    }

    static int intValue(byte[] row, Table.Field field, String operation)
            throws JRfcJniException {
        checkNumber(field, Integer.BYTES, operation);
        return (int) INT.get(row, field.offset());
    }

    static byte int1Value(byte[] row, Table.Field field, String operation)
            throws JRfcJniException {
        checkNumber(field, Byte.BYTES, operation);
        return row[field.offset()];
    }

    static short int2Value(byte[] row, Table.Field field, String operation)
            throws JRfcJniException {
        checkNumber(field, Short.BYTES, operation);
        return (short) SHORT.get(row, field.offset());
    }

    static double doubleValue(byte[] row, Table.Field field, String operation)
            throws JRfcJniException {
        checkNumber(field, Double.BYTES, operation);
        return (double) DOUBLE.get(row, field.offset());
    }

    /**
     * The packed field of n bytes with d fraction digits as text: '-' when the sign is 0xD, all
     * 2n - 1 digits (leading zeros kept) and a point before the last d. Null when the shape is
     * refused, the text would be longer than 33 characters, or a digit is above 9.
     */
    static String decodePacked(byte[] bytes, int at, int n, int d) {
        if (!validShape(n, d)) {
            return null;
        }
        boolean negative = (bytes[at + n - 1] & 0x0F) == NEGATIVE_SIGN;
        int digits = 2 * n - 1;
        if ((long) digits + (d > 0 ? 1 : 0) + (negative ? 1 : 0) > PACKED_TEXT_SIZE) {
            return null;
        }
        StringBuilder text = new StringBuilder(PACKED_TEXT_SIZE);
        if (negative) {
            text.append('-');
        }
        for (int nibble = 0; nibble < digits; nibble++) {
            if (nibble == digits - d) {
                text.append('.');
            }
            int value = nibbleAt(bytes, at, nibble);
            if (value > 9) {
                return null;
            }
            text.append((char) ('0' + value));
        }
        return text.toString();
    }

    // Writing.

    /** The field's bytes made from {@code sourceLength} bytes of the source by the fill rule. */
    static byte[] filled(Table.Field field, byte[] source, int sourceLength) {
        int length = field.length();
        byte[] bytes = new byte[length];
        System.arraycopy(source, 0, bytes, 0, Math.min(sourceLength, length));
        switch (field.type()) {
            case RfcType.DATE, RfcType.TIME -> {
                if (isBlank(bytes)) {
                    Arrays.fill(bytes, (byte) '0');
                } else {
                    normalise(bytes, (byte) ' ');
                }
            }
            case RfcType.CHAR -> normalise(bytes, (byte) ' ');
            case RfcType.NUM -> normalise(bytes, (byte) '0');
            default -> {
            }
        }
        return bytes;
    }

    static byte[] filled(Table.Field field, int value) {
        byte[] source = new byte[Integer.BYTES];
        INT.set(source, 0, value);
        return filled(field, source, source.length);
    }

    static byte[] filled(Table.Field field, byte value) {
        return filled(field, new byte[] {value}, 1);
    }

    static byte[] filled(Table.Field field, short value) {
        byte[] source = new byte[Short.BYTES];
        SHORT.set(source, 0, value);
        return filled(field, source, source.length);
    }

    static byte[] filled(Table.Field field, double value) {
        byte[] source = new byte[Double.BYTES];
        DOUBLE.set(source, 0, value);
        return filled(field, source, source.length);
    }

    /**
     * The field made from a decimal text packed into its length and decimals; null when the
     * text does not fit or the length is outside 1 to 16 bytes (the natives then refuse it with
     * "JniBadBCDNumberFormat").
     */
    static byte[] packed(Table.Field field, String text) {
        int n = field.length();
        if (n < 1 || n > MAX_PACKED_BYTES) {
            return null;
        }
        byte[] packed = new byte[n];
        if (encodePacked(text, packed, 0, n, field.decimals()) != PACKED_OK) {
            return null;
        }
        return filled(field, packed, n);
    }

    /**
     * Writes the decimal text (leading blanks, an optional sign, digits, at most one point)
     * into the packed field of n bytes at {@code at} with d fraction digits, zero-filled first
     * unless the arguments are refused. Trailing fraction zeros carry no value.
     *
     * @return {@link #PACKED_OK}, {@link #PACKED_BAD_ARGUMENTS} (null text, n &lt; 1, d &lt; 0,
     *     d &gt; 2n - 1), {@link #PACKED_BAD_VALUE} (not a number) or {@link #PACKED_TOO_LONG}
     */
    static int encodePacked(String text, byte[] field, int at, int n, int d) {
        if (text == null || !validShape(n, d)) {
            return PACKED_BAD_ARGUMENTS;
        }
        Arrays.fill(field, at, at + n, (byte) 0);
        int end = text.length();
        int next = 0;
        while (next < end && text.charAt(next) == ' ') {
            next++;
        }
        int sign = POSITIVE_SIGN;
        if (next < end && text.charAt(next) == '-') {
            sign = NEGATIVE_SIGN;
            next++;
        } else if (next < end && text.charAt(next) == '+') {
            next++;
        }
        while (next < end && text.charAt(next) == '0') {
            next++;
        }
        int digits = next;
        int point = -1;
        for (; next < end; next++) {
            char c = text.charAt(next);
            if (c >= '0' && c <= '9') {
                continue;
            }
            if (c != '.' || point >= 0) {
                return PACKED_BAD_VALUE;
            }
            point = next;
        }
        int integerEnd = point >= 0 ? point : end;
        int fractionEnd = end;
        if (point >= 0) {
            while (fractionEnd > point + 1 && text.charAt(fractionEnd - 1) == '0') {
                fractionEnd--;
            }
        }
        int fractionDigits = point >= 0 ? fractionEnd - point - 1 : 0;
        int integerDigits = integerEnd - digits;
        int integerPlaces = 2 * n - 1 - d;
        if (fractionDigits > d || integerDigits > integerPlaces) {
            return PACKED_TOO_LONG;
        }
        int nibble = packDigits(field, at, integerPlaces - integerDigits, text, digits,
                integerEnd);
        if (point >= 0) {
            packDigits(field, at, nibble, text, point + 1, fractionEnd);
        }
        field[at + n - 1] |= (byte) sign;
        return PACKED_OK;
    }

    // What the natives refuse, as they refuse it.

    /** "IllegalArgument2" with the argument text joined to the operation text. */
    static JRfcJniException illegalArgument(String argument, String operation) {
        return bridgeError("IllegalArgument2", argument + " - " + operation);
    }

    static JRfcJniException noCurrentRow(String operation) {
        return bridgeError("JniTableNullPointerException", "no current row", operation);
    }

    /** The field's offset and length as the natives print them, when they leave the row. */
    static void checkInRow(Table.Field field, int index, int rowLength, String operation)
            throws JRfcJniException {
        long offset = Integer.toUnsignedLong(field.offset());
        long length = Integer.toUnsignedLong(field.length());
        if (offset > rowLength || length > rowLength - offset) {
            throw illegalArgument("{int field = " + index + ": offset " + offset + " and length "
                    + length + " leave the row}", operation);
        }
    }

    private static JRfcJniException bridgeError(String kind, String... details) {
        return new JRfcJniException(kind, 1, details);
    }

    private static JRfcJniException invalidType(Table.Field field, String operation,
            String found) {
        return bridgeError("JniInvalidDataType", field.name(), operation, found);
    }

    private static String typeName(int type) {
        if (type == -1) {
            return "UNINITIALIZED";
        }
        return type < 0 || type >= TYPE_NAMES.length ? "unknown" : TYPE_NAMES[type];
    }

    private static void checkPacked(Table.Field field, String operation)
            throws JRfcJniException {
        if (field.type() != RfcType.BCD) {
            throw invalidType(field, operation, typeName(field.type()));
        }
    }

    // "0x" and two digits a byte; a field too long for that leaves "0x" alone.
    private static JRfcJniException badPacked(byte[] row, Table.Field field) {
        StringBuilder hex = new StringBuilder("0x");
        if (field.length() >= 1 && field.length() <= MAX_PACKED_BYTES) {
            for (int i = 0; i < field.length(); i++) {
                hex.append(String.format("%02X", row[field.offset() + i] & 0xFF));
            }
        }
        return bridgeError("JniBadBCDNumberFormat", field.name(), hex.toString());
    }

    private static void checkNumber(Table.Field field, int size, String operation)
            throws JRfcJniException {
        if (field.length() < size) {
            throw invalidType(field, operation, typeName(field.type()) + ", length "
                    + field.length());
        }
    }

    private static boolean validShape(int n, int d) {
        return n >= 1 && d >= 0 && d <= 2L * n - 1;
    }

    // Nibble 0 is the high half of the field's first byte.
    private static int nibbleAt(byte[] bytes, int at, int nibble) {
        int value = bytes[at + (nibble >> 1)];
        return (nibble & 1) != 0 ? value & 0x0F : (value >> 4) & 0x0F;
    }

    private static int packDigits(byte[] field, int at, int nibble, String text, int from,
            int to) {
        for (int next = from; next < to; next++, nibble++) {
            int digit = text.charAt(next) - '0';
            field[at + (nibble >> 1)] |= (byte) ((nibble & 1) != 0 ? digit : digit << 4);
        }
        return nibble;
    }

    // The length of the text up to the first zero byte without its trailing blanks.
    private static int trimmedLength(byte[] row, int offset, int length) {
        int textLength = 0;
        while (textLength < length && row[offset + textLength] != 0) {
            textLength++;
        }
        while (textLength > 0 && row[offset + textLength - 1] == ' ') {
            textLength--;
        }
        return textLength;
    }

    // A NUM field that normalising leaves as it is: neither blanks nor zero bytes.
    private static boolean isNormal(byte[] row, int offset, int length) {
        if (length < 1) {
            return false;
        }
        for (int at = offset; at < offset + length; at++) {
            if (row[at] == ' ' || row[at] == 0) {
                return false;
            }
        }
        return true;
    }

    // Blank: the bytes before the first zero byte are all blanks.
    private static boolean isBlank(byte[] field) {
        for (byte b : field) {
            if (b == 0) {
                return true;
            }
            if (b != ' ') {
                return false;
            }
        }
        return true;
    }

    /**
     * Trims the text's trailing blanks (the bytes before the first zero byte) and pads the
     * field by {@code fill}: ' ' pads with blanks and gives the length; '0' right-aligns the
     * text behind '0's and gives the length, or makes an empty text "0" and a zero byte and
     * gives 1.
     */
    private static int normalise(byte[] field, byte fill) {
        int length = field.length;
        if (length < 1) {
            return 0;
        }
        int textLength = 0;
        while (textLength < length && field[textLength] != 0) {
            textLength++;
        }
        while (textLength > 0 && field[textLength - 1] == ' ') {
            field[--textLength] = 0;
        }
        if (fill != '0') {
            Arrays.fill(field, textLength, length, fill);
            return length;
        }
        if (textLength == 0) {
            field[0] = '0';
            if (length > 1) {
                field[1] = 0;
            }
            return 1;
        }
        if (textLength < length) {
            int padding = length - textLength;
            System.arraycopy(field, 0, field, padding, textLength);
            Arrays.fill(field, 0, padding, (byte) '0');
        } else {
            for (int i = 0; i < length && field[i] == ' '; i++) {
                field[i] = '0';
            }
        }
        return length;
    }
}
