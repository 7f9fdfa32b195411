package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bytes;
import static com.tarvik.sap.bapi.jni.Expect.hex;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;
import java.util.Random;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.RegisterExtension;

/**
 * The Java field codec against the bridge's field natives: for every type the layout allows,
 * every length from 1 to 17 bytes and every scale, the same bytes from the same values, the same
 * values and texts from the same bytes, and the same refusals.
 */
class FieldCodecTest {
    private static final int[] TYPES = {RfcType.CHAR, RfcType.DATE, RfcType.TIME, RfcType.NUM,
        RfcType.BYTE, RfcType.INT, RfcType.INT1, RfcType.INT2, RfcType.FLOAT, RfcType.BCD};
    private static final int LONGEST = 17;
    private static final HexFormat HEX = HexFormat.of().withUpperCase();

    @RegisterExtension
    final OpenTables open = new OpenTables();

    /** A call whose result or refusal is compared. */
    private interface Call {
        Object run() throws JRfcJniException;
    }

    // What a call gave, as comparable text: its value or its exception's kind and details.
    private static String outcome(Call call) {
        try {
            Object value = call.run();
            if (value instanceof byte[] bytes) {
                return "bytes " + HEX.formatHex(bytes);
            }
            if (value instanceof Double number) {
                return "double " + Double.doubleToLongBits(number);
            }
            return "value " + value;
        } catch (JRfcJniException e) {
            return e.getKind() + " " + Arrays.toString(e.getDetails());
        }
    }

    /** A one-field internal table of the field's type, length and scale, its row current. */
    private final class FieldTable {
        final Table table;
        final Table.Field field;
        final long record;

        FieldTable(int type, int length, int decimals) throws JRfcJniException {
            field = new Table.Field("F" + type + "_" + length + "_" + decimals, type, length,
                    decimals, 0);
            table = open.internalTable(new Table.Layout(field.name(), Math.max(length, 1),
                    List.of(field)));
            record = table.record();
        }

        /** Makes a new first row of these bytes current, as the natives see it. */
        byte[] current(byte[] pattern) throws JRfcJniException {
            byte[] row = Arrays.copyOf(pattern, Math.max(field.length(), 1));
            table.insertRow(record, 0, row);
            return row;
        }
    }

    // Row patterns of a field's length: empty, blank, texts with blanks and zero bytes, numbers,
    // packed fields with each sign, a nibble above 9, and random bytes.
    private static List<byte[]> patterns(int length, Random random) {
        List<byte[]> patterns = new ArrayList<>();
        patterns.add(new byte[length]);
        byte[] blank = new byte[length];
        Arrays.fill(blank, (byte) ' ');
        patterns.add(blank);
        for (String text : List.of("A", " 12", "12  ", "1 2", "AB\0CD", "20261215", "093000",
                "0000000000000000000", "ÄÖ€")) {
            patterns.add(Arrays.copyOf(text.getBytes(StandardCharsets.UTF_8), length));
        }
        for (String sign : List.of("C", "D", "F", "B")) {
            if (length > 0) {
                StringBuilder digits = new StringBuilder();
                for (int i = 0; i < 2 * length - 1; i++) {
                    digits.append((char) ('0' + (i * 7 + length) % 10));
                }
                patterns.add(hex(digits + sign));
            }
        }
        if (length > 0) {
            patterns.add(hex("1A".repeat(length)));
        }
        for (int i = 0; i < 3; i++) {
            byte[] bytes = new byte[length];
            random.nextBytes(bytes);
            patterns.add(bytes);
        }
        return patterns;
    }

    private static List<int[]> shapes() {
        List<int[]> shapes = new ArrayList<>();
        for (int type : TYPES) {
            for (int length = 1; length <= LONGEST; length++) {
                if (type != RfcType.BCD) {
                    shapes.add(new int[] {type, length, 0});
                    continue;
                }
                // Every scale of the length, and one past the digits that no field may have.
                for (int decimals = 0; decimals <= 2 * length; decimals++) {
                    shapes.add(new int[] {type, length, decimals});
                }
            }
        }
        return shapes;
    }

    @Test
    void readersGiveWhatTheNativeGettersGive() throws JRfcJniException {
        Random random = new Random(20261217);
        int compared = 0;
        for (int[] shape : shapes()) {
            FieldTable t = new FieldTable(shape[0], shape[1], shape[2]);
            Table.Field f = t.field;
            Table table = t.table;
            long record = t.record;
            for (byte[] pattern : patterns(f.length(), random)) {
                byte[] row = t.current(pattern);
                String where = f + " " + HEX.formatHex(row);
                assertEquals(outcome(() -> table.getBytes(record, 0)),
                        outcome(() -> FieldCodec.characterBytes(row, f, "getBytes(long, int)")),
                        where);
                assertEquals(outcome(() -> table.getHex(record, 0)),
                        outcome(() -> FieldCodec.bytes(row, f)), where);
                assertEquals(outcome(() -> table.getBcdNum(record, 0)),
                        outcome(() -> FieldCodec.packedText(row, f, "getBcdNum(long, int)")),
                        where);
                assertEquals(outcome(() -> new BigDecimal(table.getBcdNum(record, 0))),
                        outcome(() -> FieldCodec.decimal(row, f, "getBcdNum(long, int)")),
                        where);
                assertEquals(outcome(() -> table.getInt(record, 0)),
                        outcome(() -> FieldCodec.intValue(row, f, "getInt(long, int)")), where);
                assertEquals(outcome(() -> table.getInt1(record, 0)),
                        outcome(() -> FieldCodec.int1Value(row, f, "getInt1(long, int)")),
                        where);
                assertEquals(outcome(() -> table.getInt2(record, 0)),
                        outcome(() -> FieldCodec.int2Value(row, f, "getInt2(long, int)")),
                        where);
                assertEquals(outcome(() -> table.getDouble(record, 0)),
                        outcome(() -> FieldCodec.doubleValue(row, f, "getDouble(long, int)")),
                        where);
                compared++;
            }
        }
        assertTrue(compared > 1000, "rows compared: " + compared);
    }

    // Setter sources: byte[] values of several lengths (texts end in their zero byte).
    private static List<byte[]> byteSources() {
        List<byte[]> sources = new ArrayList<>();
        for (String text : List.of("", " ", "1", "12", " 12", "12 ", "1 2", "  7  ", "X\0Y",
                "abcdefghijklmnopqrstuvwxyz", "00000000")) {
            sources.add(RfcText.terminated(text));
        }
        sources.add(new byte[0]);
        sources.add(hex("0102030405060708090A0B0C0D0E0F101112"));
        sources.add(bytes("NO TERMINATOR"));
        return sources;
    }

    private static final List<String> DECIMAL_TEXTS = List.of("0", "-0", "1", "-1", "12.5",
            "-12.50", "0.001", "123456789", "-9999999999999999999999999999999", ".5", "+7",
            "  3", "", "-", ".", "1.2.3", "12 ", "1e5", "99999999999999999999999999999999",
            "1234567890123.45", "-0.0000000000000000000000000000001");

    @Test
    void writersMakeWhatTheNativeSettersMake() throws JRfcJniException {
        for (int[] shape : shapes()) {
            FieldTable t = new FieldTable(shape[0], shape[1], shape[2]);
            Table.Field f = t.field;
            Table table = t.table;
            long record = t.record;
            byte[] before = new byte[Math.max(f.length(), 1)];
            Arrays.fill(before, (byte) 0xEE);
            List<Setter> setters = new ArrayList<>();
            for (byte[] source : byteSources()) {
                setters.add(new Setter("setBytes " + HEX.formatHex(source),
                        () -> table.setBytes(record, 0, source),
                        () -> FieldCodec.filled(f, source, source.length)));
                setters.add(new Setter("setHex " + HEX.formatHex(source),
                        () -> table.setHex(record, 0, source),
                        () -> FieldCodec.filled(f, source, source.length)));
            }
            for (int value : new int[] {0, 1, -1, 0x12345678, Integer.MIN_VALUE}) {
                setters.add(new Setter("setInt " + value, () -> table.setInt(record, 0, value),
                        () -> FieldCodec.filled(f, value)));
                setters.add(new Setter("setInt1 " + value,
                        () -> table.setInt1(record, 0, (byte) value),
                        () -> FieldCodec.filled(f, (byte) value)));
                setters.add(new Setter("setInt2 " + value,
                        () -> table.setInt2(record, 0, (short) value),
                        () -> FieldCodec.filled(f, (short) value)));
            }
            for (double value : new double[] {0.0, -1.5, 1e300, Double.NaN}) {
                setters.add(new Setter("setDouble " + value,
                        () -> table.setDouble(record, 0, value),
                        () -> FieldCodec.filled(f, value)));
            }
            for (String text : DECIMAL_TEXTS) {
                setters.add(new Setter("setBcdNum " + text,
                        () -> table.setBcdNum(record, 0, text),
                        () -> FieldCodec.packed(f, text)));
            }
            for (Setter setter : setters) {
                t.current(before);
                String nativeOutcome = outcome(() -> {
                    setter.natively.run();
                    return Arrays.copyOf(table.getHex(record, 0), f.length());
                });
                String where = f + " " + setter.name;
                byte[] encoded = setter.inJava.get();
                if (nativeOutcome.startsWith("bytes ")) {
                    assertEquals(nativeOutcome, outcome(() -> encoded), where);
                } else {
                    assertEquals("JniBadBCDNumberFormat", nativeOutcome.split(" ")[0], where);
                    assertNull(encoded, where);
                }
            }
        }
    }

    /** A native setter and the Java encoding that should give the field the same bytes. */
    private record Setter(String name, NativeSet natively, Supplier<byte[]> inJava) {
    }

    private interface NativeSet {
        void run() throws JRfcJniException;
    }

    /** The encoding vectors of the native codec's tests: text, n, d, result, field. */
    private static final Object[][] ENCODED = {
        {"-12.5", 3, 2, FieldCodec.PACKED_OK, "01250D"},
        {"12.300", 3, 2, FieldCodec.PACKED_OK, "01230C"},
        {"  +0007", 2, 0, FieldCodec.PACKED_OK, "007C"},
        {"", 2, 0, FieldCodec.PACKED_OK, "000C"},
        {"-", 2, 0, FieldCodec.PACKED_OK, "000D"},
        {".", 2, 0, FieldCodec.PACKED_OK, "000C"},
        {"123", 3, 0, FieldCodec.PACKED_OK, "00123C"},
        {"0000000123", 2, 0, FieldCodec.PACKED_OK, "123C"},
        {"12.", 2, 0, FieldCodec.PACKED_OK, "012C"},
        {"1.0", 1, 0, FieldCodec.PACKED_OK, "1C"},
        {"-9", 1, 0, FieldCodec.PACKED_OK, "9D"},
        {"0.5", 1, 1, FieldCodec.PACKED_OK, "5C"},
        {"-.05", 2, 2, FieldCodec.PACKED_OK, "005D"},
        {"00.100", 2, 1, FieldCodec.PACKED_OK, "001C"},
        {"-9999999999999999999999999999999", 16, 0, FieldCodec.PACKED_OK,
            "9999999999999999999999999999999D"},
        {".1234567890123456789012345678901", 16, 31, FieldCodec.PACKED_OK,
            "1234567890123456789012345678901C"},
        {"-12345678901234567890123456789.01", 16, 2, FieldCodec.PACKED_OK,
            "1234567890123456789012345678901D"},
        {"12.345", 3, 2, FieldCodec.PACKED_TOO_LONG, "000000"},
        {"1234", 2, 1, FieldCodec.PACKED_TOO_LONG, "0000"},
        {"10", 1, 0, FieldCodec.PACKED_TOO_LONG, "00"},
        {"1.5", 1, 1, FieldCodec.PACKED_TOO_LONG, "00"},
        {"99999999999999999999999999999999", 16, 0, FieldCodec.PACKED_TOO_LONG, "0".repeat(32)},
        {"1.2.3", 3, 2, FieldCodec.PACKED_BAD_VALUE, "000000"},
        {"12 ", 3, 2, FieldCodec.PACKED_BAD_VALUE, "000000"},
        {" - 1", 2, 0, FieldCodec.PACKED_BAD_VALUE, "0000"},
        {"+-1", 2, 0, FieldCodec.PACKED_BAD_VALUE, "0000"},
        {"--1", 2, 0, FieldCodec.PACKED_BAD_VALUE, "0000"},
        {"\t1", 2, 0, FieldCodec.PACKED_BAD_VALUE, "0000"},
        {"1e5", 3, 0, FieldCodec.PACKED_BAD_VALUE, "000000"},
        {"1,5", 2, 1, FieldCodec.PACKED_BAD_VALUE, "0000"},
    };

    /** The decoding vectors of the native codec's tests: field, d, text (null: refused). */
    private static final Object[][] DECODED = {
        {"01250D", 2, "-012.50"},
        {"00123C", 0, "00123"},
        {"5C", 1, ".5"},
        {"5D", 1, "-.5"},
        {"000D", 0, "-000"},
        {"123F", 0, "123"},
        {"123B", 0, "123"},
        {"1234567890123456789012345678901D", 2, "-12345678901234567890123456789.01"},
        {"1234567890123456789012345678901D", 31, "-.1234567890123456789012345678901"},
        {"0".repeat(33) + "C", 0, "0".repeat(33)},
        {"0A1C", 0, null},
        {"1A2C", 1, null},
        {"FF", 0, null},
        {"0".repeat(33) + "D", 1, null},
    };

    @Test
    void packedVectorsOfTheNativeCodecHold() {
        for (Object[] vector : ENCODED) {
            int n = (int) vector[1];
            byte[] field = new byte[n];
            Arrays.fill(field, (byte) 0xEE);
            assertEquals(vector[3], FieldCodec.encodePacked((String) vector[0], field, 0, n,
                    (int) vector[2]), Arrays.toString(vector));
            assertEquals(vector[4], HEX.formatHex(field), Arrays.toString(vector));
        }
        for (Object[] vector : DECODED) {
            byte[] field = hex((String) vector[0]);
            assertEquals(vector[2], FieldCodec.decodePacked(field, 0, field.length,
                    (int) vector[1]), Arrays.toString(vector));
        }
        // Arguments refused without writing: n < 1, d < 0, d beyond the digits.
        for (int[] shape : new int[][] {{0, 0}, {-1, 0}, {2, -1}, {1, 2}, {2, 4},
            {1, Integer.MAX_VALUE}}) {
            byte[] field = hex("EEEEEEEE");
            assertEquals(FieldCodec.PACKED_BAD_ARGUMENTS,
                    FieldCodec.encodePacked("1", field, 0, shape[0], shape[1]));
            assertArrayEquals(hex("EEEEEEEE"), field);
            assertNull(FieldCodec.decodePacked(field, 0, shape[0], shape[1]));
        }
        assertEquals(FieldCodec.PACKED_BAD_ARGUMENTS,
                FieldCodec.encodePacked(null, new byte[2], 0, 2, 1));
    }

    /**
     * Every length from 1 to 16 bytes and every scale: the largest number, one digit too many
     * on either side, and random numbers, in Java and through the natives alike.
     */
    @Test
    void everyLengthAndScaleAgreesWithTheNatives() throws JRfcJniException {
        Random random = new Random(20240601);
        for (int n = 1; n <= FieldCodec.MAX_PACKED_BYTES; n++) {
            for (int d = 0; d < 2 * n; d++) {
                FieldTable t = new FieldTable(RfcType.BCD, n, d);
                int integerPlaces = 2 * n - 1 - d;
                List<String> texts = new ArrayList<>(List.of(
                        "-" + "9".repeat(integerPlaces) + "." + "9".repeat(d),
                        "1" + "0".repeat(integerPlaces), "." + "0".repeat(d) + "1"));
                for (int round = 0; round < 8; round++) {
                    texts.add((random.nextBoolean() ? "-" : "") + digits(random,
                            random.nextInt(integerPlaces + 1)) + "."
                            + digits(random, random.nextInt(d + 1)));
                }
                for (String text : texts) {
                    byte[] row = t.current(new byte[0]);
                    String nativeOutcome = outcome(() -> {
                        t.table.setBcdNum(t.record, 0, text);
                        return t.table.getHex(t.record, 0);
                    });
                    byte[] packed = FieldCodec.packed(t.field, text);
                    String where = n + " " + d + " " + text;
                    if (packed == null) {
                        assertEquals("JniBadBCDNumberFormat", nativeOutcome.split(" ")[0], where);
                        continue;
                    }
                    assertEquals(nativeOutcome, outcome(() -> packed), where);
                    System.arraycopy(packed, 0, row, 0, n);
                    assertEquals(t.table.getBcdNum(t.record, 0),
                            FieldCodec.packedText(row, t.field, "getBcdNum(long, int)"), where);
                }
            }
        }
    }

    private static String digits(Random random, int count) {
        StringBuilder digits = new StringBuilder();
        for (int i = 0; i < count; i++) {
            digits.append((char) ('0' + random.nextInt(10)));
        }
        return digits.toString();
    }

    /** Every packed value of the GnuCOBOL oracle, encoded and decoded in Java. */
    @Test
    void packedFieldsMatchCobol() throws Exception {
        PackedOracle.forEachValue(value -> {
            Table.Field field = new Table.Field("VALUE", RfcType.BCD, value.n(), value.d(), 0);
            byte[] packed = FieldCodec.packed(field, value.text());
            assertEquals(value.hex(), packed == null ? null : HEX.formatHex(packed),
                    value.line());
            assertEquals(value.text(), FieldCodec.packedText(packed, field,
                    "getBcdNum(long, int)"), value.line());
            assertEquals(new BigDecimal(value.text()), FieldCodec.decimal(packed, field,
                    "getBcdNum(long, int)"), value.line());
        });
    }
}
