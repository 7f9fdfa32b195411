package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.bytes;
import static com.tarvik.sap.bapi.jni.Expect.hex;
import static com.tarvik.sap.bapi.jni.Expect.z;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The natives of RfcParameter: values of every RFC type in and out of a parameter list. */
class RfcParameterTest {
    private static final String SET_IMPORT =
            "setImportParameter(long, int, byte[], int, int, byte[], int)";

    private long list;

    @BeforeEach
    void makeList() throws JRfcJniException {
        list = RfcParameter.initialize_n(0, 4);
    }

    @AfterEach
    void deleteList() {
        RfcParameter.delete(list);
    }

    /** A text with '~' standing for a zero byte. */
    private static byte[] withZeros(String text) {
        return bytes(text.replace('~', '\0'));
    }

    @ParameterizedTest(name = "{0} of length {1}: [{2}] is stored as [{3}] and read as [{4}]")
    @CsvSource(delimiter = '|', value = {
        "0|5|AB|'AB   '|AB",
        "0|3|ABCDE|ABC|ABC",
        "0|5|'AB  '|'AB   '|AB",
        "0|4|''|'    '|''",
        "1|8|''|00000000|00000000",
        "1|8|'        '|00000000|00000000",
        "1|8|2024|'2024    '|2024",
        "3|6|''|000000|000000",
        "3|6|12|'12    '|12",
        "6|6|12|000012|000012",
        "6|6|'  1234'|001234|001234",
        "6|6|' 12'|'000 12'|'000 12'",
        "6|6|''|0|0",
        "6|6|'   '|0|0",
        "6|3|123456|123|123"})
    void characterTypesAreNormalised(int type, int length, String value, String stored,
            String read) throws JRfcJniException {
        RfcParameter.setBytes(list, 1, z("FIELD"), type, length, bytes(value));
        assertArrayEquals(bytes(stored), RfcParameter.getHex(list, 1));
        assertArrayEquals(bytes(read), RfcParameter.getBytes(list, 1));
    }

    @Test
    void setHexStoresLikeSetBytesAndOtherTypesKeepTheirBytes() throws JRfcJniException {
        RfcParameter.setHex(list, 0, z("RAW"), RfcType.BYTE, 4, hex("AB00CD"));
        assertArrayEquals(hex("AB00CD00"), RfcParameter.getHex(list, 0));
        RfcParameter.setHex(list, 0, z("RAW"), RfcType.CHAR, 4, bytes("AB"));
        assertArrayEquals(bytes("AB  "), RfcParameter.getHex(list, 0));
    }

    @Test
    void aTextEndsAtItsZeroByte() throws JRfcJniException {
        RfcParameter.setBytes(list, 0, z("F"), RfcType.CHAR, 6, withZeros("AB~CD"));
        assertArrayEquals(bytes("AB    "), RfcParameter.getHex(list, 0));
    }

    @Test
    void anEmptyValueArrayIsAnEmptyValue() throws JRfcJniException {
        RfcParameter.setBytes(list, 0, z("F"), RfcType.CHAR, 3, new byte[0]);
        assertArrayEquals(bytes("   "), RfcParameter.getHex(list, 0));
        RfcParameter.setHex(list, 0, z("F"), RfcType.NUM, 6, new byte[0]);
        assertArrayEquals(bytes("0"), RfcParameter.getHex(list, 0));
    }

    @Test
    void aReceivedNumberIsNormalisedOnACopy() throws JRfcJniException {
        RfcParameter.setExport(list, 0, RfcType.NUM, z("COUNT"), 4);
        assertArrayEquals(bytes("0"), RfcParameter.getBytes(list, 0));
        assertArrayEquals(new byte[4], RfcParameter.getHex(list, 0));
    }

    @Test
    void aLaterSetReplacesTheEntry() throws JRfcJniException {
        RfcParameter.setBytes(list, 2, z("FIRST"), RfcType.CHAR, 10, bytes("long value"));
        RfcParameter.setInt2(list, 2, z("SECOND"), (short) 7);
        assertEquals(7, RfcParameter.getInt2(list, 2));
        bridgeError(() -> RfcParameter.getBytes(list, 2), "JniInvalidDataType", "SECOND",
                "getBytes(long, int)", "RFCTYPE_INT2");
    }

    @Test
    void repeatedSetsOnOneEntryLeaveNothingOfTheEarlierValue() throws JRfcJniException {
        RfcParameter.setBytes(list, 0, z("F"), RfcType.CHAR, 10, bytes("long value"));
        RfcParameter.setBytes(list, 0, z("F  "), RfcType.CHAR, 4, bytes("ab"));
        assertArrayEquals(bytes("ab  "), RfcParameter.getHex(list, 0));
        RfcParameter.setExport(list, 0, RfcType.CHAR, z("F"), 10);
        assertArrayEquals(new byte[10], RfcParameter.getHex(list, 0));
        RfcParameter.setInt(list, 0, z("FX"), 5);
        bridgeError(() -> RfcParameter.getBytes(list, 0), "JniInvalidDataType", "FX",
                "getBytes(long, int)", "RFCTYPE_INT");
    }

    @Test
    void aNameLosesItsTrailingBlanks() {
        bridgeError(() -> {
            RfcParameter.setInt(list, 0, z("NAME   "), 1);
            RfcParameter.getBcdNum(list, 0, 0);
        }, "JniInvalidDataType", "NAME", "getBcdNum(long, int, int)", "RFCTYPE_INT");
    }

    @Test
    void anEntryNeverSetReadsAsAnEmptyCharacterValue() throws JRfcJniException {
        assertArrayEquals(new byte[0], RfcParameter.getHex(list, 3));
        assertArrayEquals(new byte[0], RfcParameter.getBytes(list, 3));
    }

    @Test
    void numbersAreStoredInHostByteOrder() throws JRfcJniException {
        ByteOrder order = ByteOrder.nativeOrder();
        RfcParameter.setInt(list, 0, z("I"), 1);
        RfcParameter.setInt1(list, 1, z("B"), (byte) -5);
        RfcParameter.setInt2(list, 2, z("S"), (short) 0x1234);
        RfcParameter.setDouble(list, 3, z("D"), -1.5);
        assertArrayEquals(ByteBuffer.allocate(4).order(order).putInt(1).array(),
                RfcParameter.getHex(list, 0));
        assertArrayEquals(new byte[] {-5}, RfcParameter.getHex(list, 1));
        assertArrayEquals(ByteBuffer.allocate(2).order(order).putShort((short) 0x1234).array(),
                RfcParameter.getHex(list, 2));
        assertArrayEquals(ByteBuffer.allocate(8).order(order).putDouble(-1.5).array(),
                RfcParameter.getHex(list, 3));
        assertEquals(1, RfcParameter.getInt(list, 0));
        assertEquals(-5, RfcParameter.getInt1(list, 1));
        assertEquals(0x1234, RfcParameter.getInt2(list, 2));
        assertEquals(-1.5, RfcParameter.getDouble(list, 3));
    }

    @Test
    void numberGettersReadTheFirstBytesWhateverTheType() throws JRfcJniException {
        RfcParameter.setBytes(list, 0, z("C"), RfcType.CHAR, 8, bytes("ABCDEFGH"));
        assertEquals(ByteBuffer.wrap(bytes("ABCD")).order(ByteOrder.nativeOrder()).getInt(),
                RfcParameter.getInt(list, 0));
        assertEquals('A', RfcParameter.getInt1(list, 0));
    }

    /** Every type but BCD, which getBcdNum accepts; its name is checked with setExport. */
    @ParameterizedTest(name = "type {0} is named {1}")
    @CsvSource({
        "0, RFCTYPE_CHAR", "1, RFCTYPE_DATE", "3, RFCTYPE_TIME",
        "4, RFCTYPE_BYTE", "5, RFCTYPE_ITAB", "6, RFCTYPE_NUM", "7, RFCTYPE_FLOAT",
        "8, RFCTYPE_INT", "9, RFCTYPE_INT2", "10, RFCTYPE_INT1", "11, unknown",
        "12, RFCTYPE_DATE_1", "13, RFCTYPE_DATE_2", "14, RFCTYPE_NULL", "15, RFCTYPE_WIDE_2",
        "16, RFCTYPE_WIDE_4", "17, RFCTYPE_STRUCTURE", "18, RFCTYPE_ABAP4OBJECT",
        "19, RFCTYPE_IUNKNOWN", "20, RFCTYPE_WSTRING", "21, RFCTYPE_SAPAUTOMATION",
        "22, RFCTYPE_STUB", "23, RFCTYPE_WIRE_OBJECT", "24, unknown", "-2, unknown",
        "-1, UNINITIALIZED", "2147483647, unknown"})
    void typesAreNamedInTheDetails(int type, String name) throws JRfcJniException {
        RfcParameter.setExport(list, 0, type, z("V"), 4);
        bridgeError(() -> RfcParameter.getBcdNum(list, 0, 0), "JniInvalidDataType", "V",
                "getBcdNum(long, int, int)", name);
    }

    @ParameterizedTest(name = "type {0} receives {1} bytes")
    @CsvSource({"1, 8", "3, 6", "7, 8", "8, 4", "9, 2", "10, 1"})
    void setExportGivesFixedTypesTheirLength(int type, int length) throws JRfcJniException {
        RfcParameter.setExport(list, 0, type, z("OUT"));
        assertArrayEquals(new byte[length], RfcParameter.getHex(list, 0));
    }

    @ParameterizedTest(name = "type {0} ({1}) has no fixed length")
    @CsvSource({"0, RFCTYPE_CHAR", "2, RFCTYPE_BCD", "4, RFCTYPE_BYTE", "6, RFCTYPE_NUM",
        "11, unknown", "-1, UNINITIALIZED"})
    void setExportRefusesTypesWithoutFixedLength(int type, String name) throws JRfcJniException {
        RfcParameter.setInt(list, 0, z("KEPT"), 42);
        bridgeError(() -> RfcParameter.setExport(list, 0, type, z("OUT")), "JniInvalidDataType",
                "?", "setExport", name);
        assertEquals(42, RfcParameter.getInt(list, 0));
    }

    @Test
    void setExportWithALengthTakesAnyType() throws JRfcJniException {
        RfcParameter.setBytes(list, 0, z("OLD"), RfcType.CHAR, 3, bytes("abc"));
        RfcParameter.setExport(list, 0, RfcType.CHAR, z("TEXT"), 10);
        assertArrayEquals(new byte[10], RfcParameter.getHex(list, 0));
        assertArrayEquals(new byte[0], RfcParameter.getBytes(list, 0));
    }

    @ParameterizedTest(name = "{0} with {1} bytes and {2} decimals packs to {3}, reads {4}")
    @CsvSource({
        "-12.5, 3, 2, 01250D, -012.50",
        "12.300, 3, 2, 01230C, 012.30",
        "'  +0007', 2, 0, 007C, 007",
        "'', 2, 0, 000C, 000",
        "-, 2, 0, 000D, -000",
        "5, 1, 0, 5C, 5",
        "0.5, 1, 1, 5C, .5",
        "-12345678901234567890123456789.12, 16, 2, 1234567890123456789012345678912D,"
            + " -12345678901234567890123456789.12"})
    void packedDecimalsRoundTrip(String text, int length, int decimals, String packed,
            String read) throws JRfcJniException {
        RfcParameter.setBcdNum(list, 1, z("AMOUNT"), length, decimals, text);
        assertArrayEquals(hex(packed), RfcParameter.getHex(list, 1));
        assertEquals(read, RfcParameter.getBcdNum(list, 1, decimals));
    }

    @Test
    void packedFieldsAreDecodedWithTheDecimalsAsked() throws JRfcJniException {
        RfcParameter.setHex(list, 0, z("P"), RfcType.BCD, 3, hex("00123C"));
        assertEquals("00123", RfcParameter.getBcdNum(list, 0, 0));
        assertEquals("001.23", RfcParameter.getBcdNum(list, 0, 2));
    }

    @ParameterizedTest(name = "[{0}] does not pack into {1} bytes with {2} decimals")
    @CsvSource({"12.345, 3, 2", "1234, 2, 1", "1.2.3, 3, 0", "'12 ', 3, 0", "12a, 3, 0",
        "1, 2, 4", "1, 2, -1"})
    void unpackableTextsAreRefusedAndLeaveTheEntry(String text, int length, int decimals)
            throws JRfcJniException {
        RfcParameter.setInt(list, 0, z("KEPT"), 42);
        bridgeError(() -> RfcParameter.setBcdNum(list, 0, z("AMOUNT"), length, decimals, text),
                "JniBadBCDNumberFormat", "?", text);
        assertEquals(42, RfcParameter.getInt(list, 0));
    }

    @ParameterizedTest(name = "{0} with {1} decimals is refused as {2}")
    @CsvSource({"0A1C, 0, 0x0A1C", "123C, 4, 0x123C", "010203040506070809101112131415161D, 0, 0x"})
    void unreadablePackedFieldsAreReportedInHex(String packed, int decimals, String detail)
            throws JRfcJniException {
        byte[] field = hex(packed);
        RfcParameter.setHex(list, 0, z("AMOUNT"), RfcType.BCD, field.length, field);
        bridgeError(() -> RfcParameter.getBcdNum(list, 0, decimals), "JniBadBCDNumberFormat",
                "AMOUNT", detail);
    }

    @Test
    void onlyCharacterTypesHaveBytes() throws JRfcJniException {
        RfcParameter.setBcdNum(list, 0, z("AMOUNT"), 2, 0, "1");
        bridgeError(() -> RfcParameter.getBytes(list, 0), "JniInvalidDataType", "AMOUNT",
                "getBytes(long, int)", "RFCTYPE_BCD");
    }

    @Test
    void missingNamesAreRefusedAndLeaveTheEntry() throws JRfcJniException {
        RfcParameter.setInt(list, 0, z("KEPT"), 42);
        for (byte[] name : new byte[][] {null, new byte[0]}) {
            String missing = "{String name = null} - ";
            bridgeError(() -> RfcParameter.setBytes(list, 0, name, 0, 1, bytes("x")),
                    "IllegalArgument2", missing + SET_IMPORT);
            bridgeError(() -> RfcParameter.setHex(list, 0, name, 0, 1, bytes("x")),
                    "IllegalArgument2", missing + SET_IMPORT);
            bridgeError(() -> RfcParameter.setBcdNum(list, 0, name, 2, 0, "1"),
                    "IllegalArgument2", missing + SET_IMPORT);
            bridgeError(() -> RfcParameter.setInt(list, 0, name, 1), "IllegalArgument2",
                    missing + SET_IMPORT);
            bridgeError(() -> RfcParameter.setInt1(list, 0, name, (byte) 1), "IllegalArgument2",
                    missing + SET_IMPORT);
            bridgeError(() -> RfcParameter.setInt2(list, 0, name, (short) 1), "IllegalArgument2",
                    missing + SET_IMPORT);
            bridgeError(() -> RfcParameter.setDouble(list, 0, name, 1), "IllegalArgument2",
                    missing + SET_IMPORT);
            bridgeError(() -> RfcParameter.setExport(list, 0, RfcType.INT, name),
                    "IllegalArgument2", missing + "setExport(long, int, int, byte[], int)");
            bridgeError(() -> RfcParameter.setExport(list, 0, RfcType.CHAR, name, 3),
                    "IllegalArgument2", missing + "setExport(long, int, int, byte[], int)");
        }
        assertEquals(42, RfcParameter.getInt(list, 0));
    }

    @Test
    void missingValuesAreRefused() {
        bridgeError(() -> RfcParameter.setBytes(list, 0, z("F"), 0, 1, null), "IllegalArgument2",
                "{String field = null} - setBytes(long, int, byte[], int, int, byte[])");
        bridgeError(() -> RfcParameter.setHex(list, 0, z("F"), 0, 1, null), "IllegalArgument2",
                "{byte[] field = null} - setHex(long, int, byte[], int, int, byte[])");
        bridgeError(() -> RfcParameter.setBcdNum(list, 0, z("F"), 2, 0, null), "IllegalArgument2",
                "{String field = null} - setBcdNum(long, int, byte[], int, int, String)");
    }

    @Test
    void deleteOfZeroDoesNothing() {
        RfcParameter.delete(0);
    }
}
