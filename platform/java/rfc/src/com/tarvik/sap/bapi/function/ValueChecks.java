package com.tarvik.sap.bapi.function;

import com.tarvik.sap.bapi.function.FunctionInterface.Parameter;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcText;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.math.BigDecimal;
import java.math.BigInteger;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.time.LocalDate;
import java.time.LocalTime;
import java.time.format.DateTimeFormatter;
import java.time.format.DateTimeParseException;
import java.time.format.ResolverStyle;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.stream.Collectors;

/**
 * Java values checked against the RFC type and length an interface declares, and written to or
 * read from a parameter list (scalars) or a structure's bytes (its fields). A value that does
 * not fit is refused with an {@link IllegalArgumentException} naming the function, the
 * parameter and the reason.
 */
public final class ValueChecks {
    private static final DateTimeFormatter DATE = DateTimeFormatter.ofPattern("uuuuMMdd")
            .withResolverStyle(ResolverStyle.STRICT);
    private static final DateTimeFormatter TIME = DateTimeFormatter.ofPattern("HHmmss")
            .withResolverStyle(ResolverStyle.STRICT);
    private static final String[] TYPE_NAMES = {"CHAR", "DATE", "BCD", "TIME", "BYTE", "ITAB",
        "NUM", "FLOAT", "INT", "INT2", "INT1"};

    private ValueChecks() {
    }

    /** The RFC type's name: "CHAR", "BCD", "STRUCTURE", ... */
    public static String typeName(int type) {
        if (type >= 0 && type < TYPE_NAMES.length) {
            return TYPE_NAMES[type];
        }
        return type == RfcType.STRUCTURE ? "STRUCTURE" : "type " + type;
    }

    /** The length of a value of the type: its own for fixed-length types when 0 is given. */
    static int declaredLength(int type, int length) {
        if (length != 0) {
            return length;
        }
        return switch (type) {
            case RfcType.DATE, RfcType.FLOAT -> 8;
            case RfcType.TIME -> 6;
            case RfcType.INT -> 4;
            case RfcType.INT2 -> 2;
            case RfcType.INT1 -> 1;
            default -> 0;
        };
    }

    /** Checks the value against the parameter and sets it in the list. */
    public static void set(RfcParameter list, String function, Parameter p, Object value)
            throws JRfcJniException {
        String where = function + ": parameter " + p.name() + ": ";
        String name = p.name();
        switch (p.type()) {
            case RfcType.CHAR -> list.setChar(name, p.length(),
                    checkedChar(where, p.length(), value, list.codePage()));
            case RfcType.NUM -> list.setNum(name, p.length(), checkedNum(where, p.length(), value));
            case RfcType.DATE -> list.setDate(name, checkedDate(where, value));
            case RfcType.TIME -> list.setTime(name, checkedTime(where, value));
            case RfcType.BCD -> list.setBcd(name, p.length(), p.decimals(),
                    checkedPacked(where, p.length(), p.decimals(), value));
            case RfcType.INT -> list.setInt(name, (int) checkedInteger(where, "INT", value,
                    Integer.MIN_VALUE, Integer.MAX_VALUE));
            case RfcType.INT2 -> list.setInt2(name, (short) checkedInteger(where, "INT2", value,
                    Short.MIN_VALUE, Short.MAX_VALUE));
            case RfcType.INT1 -> list.setInt1(name, (byte) checkedInteger(where, "INT1", value,
                    0, 255));
            case RfcType.FLOAT -> list.setDouble(name, checkedFloat(where, value));
            case RfcType.BYTE -> list.setHex(name, RfcType.BYTE, p.length(),
                    checkedBytes(where, p.length(), value));
            case RfcType.STRUCTURE -> list.setHex(name, RfcType.STRUCTURE, p.length(),
                    encode(where, p.layout(), value, list.codePage()));
            default -> throw new IllegalArgumentException(where + "is of " + typeName(p.type())
                    + ", which this API does not set");
        }
    }

    /** The parameter's received value as its Java type (see {@code FunctionCall#get}). */
    public static Object get(RfcParameter list, Parameter p) throws JRfcJniException {
        String name = p.name();
        return switch (p.type()) {
            case RfcType.CHAR, RfcType.NUM -> list.getText(name);
            case RfcType.DATE -> date(list.getText(name));
            case RfcType.TIME -> time(list.getText(name));
            case RfcType.BCD -> list.getDecimal(name, p.decimals());
            case RfcType.INT -> list.getInt(name);
            case RfcType.INT2 -> (int) list.getInt2(name);
            case RfcType.INT1 -> list.getInt1(name) & 0xff;
            case RfcType.FLOAT -> list.getDouble(name);
            case RfcType.BYTE -> list.getHex(name);
            case RfcType.STRUCTURE -> decode(p.layout(), list.getHex(name), list.codePage());
            default -> list.getHex(name);
        };
    }

    /**
     * A structure's bytes from its fields' values by name; fields not given are initial. Used
     * by servers to answer with a structure.
     */
    public static byte[] encode(String where, Table.Layout layout, Object value, String codePage) {
        if (!(value instanceof Map<?, ?> values)) {
            throw wrongType(where, "STRUCTURE", "a Map of field names to values", value);
        }
        Map<String, Table.Field> fields = layout.fields().stream().collect(
                Collectors.toMap(Table.Field::name, f -> f, (a, b) -> a, LinkedHashMap::new));
        for (Object key : values.keySet()) {
            if (!fields.containsKey(key)) {
                throw new IllegalArgumentException(where + "field " + key + " is not in the"
                        + " structure; its fields are " + String.join(", ", fields.keySet()));
            }
        }
        byte[] bytes = new byte[layout.rowLength()];
        for (Table.Field f : fields.values()) {
            Object v = values.get(f.name());
            byte[] field = v == null ? initial(f) : fieldBytes(where + "field " + f.name() + ": ",
                    f, v, codePage);
            System.arraycopy(field, 0, bytes, f.offset(), field.length);
        }
        return bytes;
    }

    /** A structure's fields by name, each as its Java type, from the structure's bytes. */
    public static Map<String, Object> decode(Table.Layout layout, byte[] bytes, String codePage) {
        byte[] whole = Arrays.copyOf(bytes, layout.rowLength());
        Map<String, Object> values = new LinkedHashMap<>();
        for (Table.Field f : layout.fields()) {
            byte[] b = Arrays.copyOfRange(whole, f.offset(), f.offset() + f.length());
            ByteBuffer buffer = ByteBuffer.wrap(b).order(ByteOrder.nativeOrder());
            values.put(f.name(), switch (f.type()) {
                case RfcType.CHAR, RfcType.NUM -> text(b, codePage);
                case RfcType.DATE -> date(text(b, codePage));
                case RfcType.TIME -> time(text(b, codePage));
                case RfcType.BCD -> unpacked(b, f.decimals());
                case RfcType.INT -> buffer.getInt();
                case RfcType.INT2 -> (int) buffer.getShort();
                case RfcType.INT1 -> b[0] & 0xff;
                case RfcType.FLOAT -> buffer.getDouble();
                default -> b;
            });
        }
        return values;
    }

    private static byte[] fieldBytes(String where, Table.Field f, Object v, String codePage) {
        ByteBuffer buffer = ByteBuffer.allocate(f.length()).order(ByteOrder.nativeOrder());
        switch (f.type()) {
            case RfcType.CHAR -> {
                byte[] text = checkedChar(where, f.length(), v, codePage)
                        .getBytes(RfcText.charset(codePage));
                byte[] padded = blanks(f.length());
                System.arraycopy(text, 0, padded, 0, text.length);
                return padded;
            }
            case RfcType.NUM -> {
                String digits = checkedNum(where, f.length(), v);
                return ("0".repeat(f.length() - digits.length()) + digits).getBytes(RfcText.CHARSET);
            }
            case RfcType.DATE -> {
                return checkedDate(where, v).getBytes(RfcText.CHARSET);
            }
            case RfcType.TIME -> {
                return checkedTime(where, v).getBytes(RfcText.CHARSET);
            }
            case RfcType.BCD -> {
                return packed(checkedPacked(where, f.length(), f.decimals(), v), f.length());
            }
            case RfcType.INT -> buffer.putInt((int) checkedInteger(where, "INT", v,
                    Integer.MIN_VALUE, Integer.MAX_VALUE));
            case RfcType.INT2 -> buffer.putShort((short) checkedInteger(where, "INT2", v,
                    Short.MIN_VALUE, Short.MAX_VALUE));
            case RfcType.INT1 -> buffer.put((byte) checkedInteger(where, "INT1", v, 0, 255));
            case RfcType.FLOAT -> buffer.putDouble(checkedFloat(where, v));
            default -> {
                return Arrays.copyOf(checkedBytes(where, f.length(), v), f.length());
            }
        }
        return buffer.array();
    }

    private static byte[] initial(Table.Field f) {
        return switch (f.type()) {
            case RfcType.CHAR -> blanks(f.length());
            case RfcType.NUM, RfcType.DATE, RfcType.TIME -> "0".repeat(f.length())
                    .getBytes(RfcText.CHARSET);
            case RfcType.BCD -> packed(BigDecimal.ZERO, f.length());
            default -> new byte[f.length()];
        };
    }

    private static byte[] blanks(int length) {
        byte[] bytes = new byte[length];
        Arrays.fill(bytes, (byte) ' ');
        return bytes;
    }

    private static IllegalArgumentException wrongType(String where, String type, String takes,
            Object value) {
        return new IllegalArgumentException(where + "is " + type + ", which takes " + takes
                + ", not " + (value == null ? "null" : value.getClass().getSimpleName()));
    }

    private static String checkedChar(String where, int length, Object value, String codePage) {
        if (!(value instanceof String text)) {
            throw wrongType(where, "CHAR", "a String", value);
        }
        int bytes = text.getBytes(RfcText.charset(codePage)).length;
        if (bytes > length) {
            throw new IllegalArgumentException(where + "a value of " + bytes
                    + " characters is longer than its " + length);
        }
        return text;
    }

    private static String checkedNum(String where, int length, Object value) {
        String digits;
        if (value instanceof String text) {
            digits = text;
        } else if ((value instanceof Integer || value instanceof Long)
                && ((Number) value).longValue() >= 0) {
            digits = value.toString();
        } else {
            throw wrongType(where, "NUM", "a String of digits or a non-negative Integer or Long",
                    value);
        }
        if (!digits.chars().allMatch(c -> c >= '0' && c <= '9')) {
            throw new IllegalArgumentException(where + "NUM value \"" + shown(digits)
                    + "\" has other than digits");
        }
        if (digits.length() > length) {
            throw new IllegalArgumentException(where + "NUM value of " + digits.length()
                    + " digits is longer than its " + length);
        }
        return digits;
    }

    private static String checkedDate(String where, Object value) {
        if (value instanceof LocalDate date) {
            if (date.getYear() < 1 || date.getYear() > 9999) {
                throw new IllegalArgumentException(where + "DATE value " + date
                        + " is outside the years 1 to 9999");
            }
            return date.format(DATE);
        }
        if (value instanceof String text) {
            try {
                return LocalDate.parse(text, DATE).format(DATE);
            } catch (DateTimeParseException e) {
                throw new IllegalArgumentException(where + "DATE value \"" + shown(text)
                        + "\" is no date (YYYYMMDD)");
            }
        }
        throw wrongType(where, "DATE", "a LocalDate", value);
    }

    private static String checkedTime(String where, Object value) {
        if (value instanceof LocalTime time) {
            return time.format(TIME);
        }
        if (value instanceof String text) {
            try {
                return LocalTime.parse(text, TIME).format(TIME);
            } catch (DateTimeParseException e) {
                throw new IllegalArgumentException(where + "TIME value \"" + shown(text)
                        + "\" is no time (HHMMSS)");
            }
        }
        throw wrongType(where, "TIME", "a LocalTime", value);
    }

    private static BigDecimal checkedPacked(String where, int length, int decimals,
            Object value) {
        BigDecimal number;
        if (value instanceof BigDecimal d) {
            number = d;
        } else if (value instanceof Integer || value instanceof Long) {
            number = BigDecimal.valueOf(((Number) value).longValue());
        } else {
            throw wrongType(where, "BCD", "a BigDecimal, Integer or Long", value);
        }
        BigDecimal exact = number.stripTrailingZeros();
        int digits = 2 * length - 1;
        if (exact.scale() > decimals
                || exact.precision() - exact.scale() > digits - decimals) {
            throw new IllegalArgumentException(where + "packed value " + number.toPlainString()
                    + " has more digits than " + length + " bytes with " + decimals
                    + " decimals hold (" + (digits - decimals) + " before the point, " + decimals
                    + " after)");
        }
        return number.setScale(decimals);
    }

    private static long checkedInteger(String where, String type, Object value, long least,
            long most) {
        if (!(value instanceof Integer || value instanceof Short || value instanceof Byte
                || value instanceof Long)) {
            throw wrongType(where, type, "an Integer", value);
        }
        long number = ((Number) value).longValue();
        if (number < least || number > most) {
            throw new IllegalArgumentException(where + type + " value " + number
                    + " is outside " + least + " to " + most);
        }
        return number;
    }

    private static double checkedFloat(String where, Object value) {
        if (!(value instanceof Double || value instanceof Float || value instanceof Integer)) {
            throw wrongType(where, "FLOAT", "a Double", value);
        }
        return ((Number) value).doubleValue();
    }

    private static byte[] checkedBytes(String where, int length, Object value) {
        if (!(value instanceof byte[] bytes)) {
            throw wrongType(where, "BYTE", "a byte[]", value);
        }
        if (bytes.length > length) {
            throw new IllegalArgumentException(where + "a value of " + bytes.length
                    + " bytes is longer than its " + length);
        }
        return bytes;
    }

    private static String shown(String text) {
        return text.length() > 32 ? text.substring(0, 32) + "..." : text;
    }

    // A character field's text without its trailing blanks, as getText gives a parameter's.
    private static String text(byte[] bytes, String codePage) {
        int end = bytes.length;
        while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == 0)) {
            end--;
        }
        return RfcText.value(Arrays.copyOf(bytes, end), codePage);
    }

    private static LocalDate date(String text) {
        return text.isEmpty() || text.equals("00000000") ? null : LocalDate.parse(text, DATE);
    }

    private static LocalTime time(String text) {
        return text.isEmpty() ? null : LocalTime.parse(text, TIME);
    }

    // A packed number of `length` bytes: a digit in each nibble, the sign (C, D) in the last.
    private static byte[] packed(BigDecimal value, int length) {
        String digits = value.unscaledValue().abs().toString();
        digits = "0".repeat(2 * length - 1 - digits.length()) + digits
                + (value.signum() < 0 ? "D" : "C");
        byte[] bytes = new byte[length];
        for (int i = 0; i < length; i++) {
            bytes[i] = (byte) (Character.digit(digits.charAt(2 * i), 16) << 4
                    | Character.digit(digits.charAt(2 * i + 1), 16));
        }
        return bytes;
    }

    private static BigDecimal unpacked(byte[] bytes, int decimals) {
        StringBuilder digits = new StringBuilder();
        for (int i = 0; i < bytes.length; i++) {
            // A nibble above 9 is no digit: BigInteger refuses the text.
            digits.append(Character.forDigit((bytes[i] >> 4) & 0xf, 16));
            if (i + 1 < bytes.length) {
                digits.append(Character.forDigit(bytes[i] & 0xf, 16));
            }
        }
        int sign = bytes.length == 0 ? 0xc : bytes[bytes.length - 1] & 0xf;
        BigInteger unscaled = new BigInteger(digits.length() == 0 ? "0" : digits.toString());
        return new BigDecimal(sign == 0xd || sign == 0xb ? unscaled.negate() : unscaled,
                decimals);
    }
}
