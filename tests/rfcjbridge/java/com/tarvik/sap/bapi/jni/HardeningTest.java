package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.bytes;
import static com.tarvik.sap.bapi.jni.Expect.hex;
import static com.tarvik.sap.bapi.jni.Expect.z;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * A mistake on the Java side gives a Java exception and never touches memory outside the
 * native records: bad list handles and indexes, lengths the buffers cannot take, arrays without
 * a terminating zero, values too short for the number read from them.
 */
class HardeningTest {
    private static final int ENTRIES = 3;

    private long list;

    @BeforeEach
    void makeList() throws JRfcJniException {
        list = RfcParameter.initialize_n(0, ENTRIES);
    }

    @AfterEach
    void deleteList() {
        RfcParameter.delete(list);
    }

    /** A parameter native called with a list handle and an index. */
    @FunctionalInterface
    interface EntryCall {
        void call(long list, int index) throws Exception;
    }

    static Stream<Arguments> everyEntryNative() {
        byte[] name = z("N");
        return Stream.of(
            Arguments.of("setExport(long, int, int, byte[], int)",
                (EntryCall) (l, i) -> RfcParameter.setExport(l, i, RfcType.INT, name)),
            Arguments.of("setExport(long, int, int, byte[], int)",
                (EntryCall) (l, i) -> RfcParameter.setExport(l, i, RfcType.CHAR, name, 4)),
            Arguments.of("setBytes(long, int, byte[], int, int, byte[])",
                (EntryCall) (l, i) -> RfcParameter.setBytes(l, i, name, 0, 1, bytes("x"))),
            Arguments.of("setHex(long, int, byte[], int, int, byte[])",
                (EntryCall) (l, i) -> RfcParameter.setHex(l, i, name, 0, 1, bytes("x"))),
            Arguments.of("setBcdNum(long, int, byte[], int, int, String)",
                (EntryCall) (l, i) -> RfcParameter.setBcdNum(l, i, name, 2, 0, "1")),
            Arguments.of("setInt(long, int, byte[], int)",
                (EntryCall) (l, i) -> RfcParameter.setInt(l, i, name, 1)),
            Arguments.of("setInt1(long, int, byte[], byte)",
                (EntryCall) (l, i) -> RfcParameter.setInt1(l, i, name, (byte) 1)),
            Arguments.of("setInt2(long, int, byte[], short)",
                (EntryCall) (l, i) -> RfcParameter.setInt2(l, i, name, (short) 1)),
            Arguments.of("setDouble(long, int, byte[], double)",
                (EntryCall) (l, i) -> RfcParameter.setDouble(l, i, name, 1)),
            Arguments.of("getBytes(long, int)", (EntryCall) RfcParameter::getBytes),
            Arguments.of("getHex(long, int)", (EntryCall) RfcParameter::getHex),
            Arguments.of("getBcdNum(long, int, int)",
                (EntryCall) (l, i) -> RfcParameter.getBcdNum(l, i, 0)),
            Arguments.of("getInt(long, int)", (EntryCall) RfcParameter::getInt),
            Arguments.of("getInt1(long, int)", (EntryCall) RfcParameter::getInt1),
            Arguments.of("getInt2(long, int)", (EntryCall) RfcParameter::getInt2),
            Arguments.of("getDouble(long, int)", (EntryCall) RfcParameter::getDouble));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("everyEntryNative")
    void indexesOutsideTheListAreRefused(String operation, EntryCall call) {
        bridgeError(() -> call.call(list, ENTRIES), "IllegalArgument2",
                "{int index = 3, entries = 3} - " + operation);
        bridgeError(() -> call.call(list, -1), "IllegalArgument2",
                "{int index = -1, entries = 3} - " + operation);
        bridgeError(() -> call.call(list, Integer.MIN_VALUE), "IllegalArgument2",
                "{int index = -2147483648, entries = 3} - " + operation);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("everyEntryNative")
    void aZeroListIsRefused(String operation, EntryCall call) {
        bridgeError(() -> call.call(0, 0), "IllegalArgument2", "{long list = 0} - " + operation);
    }

    @Test
    void listCountsMustNotBeNegative() throws JRfcJniException {
        bridgeError(() -> RfcParameter.initialize_n(0, -1), "IllegalArgument2",
                "{int count = -1} - initialize_n(int, int)");
        long empty = RfcParameter.initialize_n(0, 0);
        try {
            bridgeError(() -> RfcParameter.getInt(empty, 0), "IllegalArgument2",
                    "{int index = 0, entries = 0} - getInt(long, int)");
        } finally {
            RfcParameter.delete(empty);
        }
    }

    /** Short arrays are copied by the bridge, long ones taken from the JVM: both ways. */
    @ParameterizedTest(name = "{0} bytes")
    @CsvSource({"1", "63", "64", "65", "300"})
    void namesAndValuesWithoutTerminatorAreTakenToTheirLength(int size) throws Exception {
        String name = "N".repeat(size);
        String value = "7".repeat(size);
        RfcParameter.setBytes(list, 0, bytes(name), RfcType.NUM, size + 2, bytes(value));
        assertArrayEquals(bytes("00" + value), RfcParameter.getBytes(list, 0));
        RfcParameter.setInt(list, 1, bytes(name), 1);
        bridgeError(() -> RfcParameter.getBcdNum(list, 1, 0), "JniInvalidDataType", name,
                "getBcdNum(long, int, int)", "RFCTYPE_INT");
    }

    @ParameterizedTest(name = "{0} bytes")
    @CsvSource({"17", "0", "-1", "2147483647"})
    void packedLengthsOutsideOneToSixteenAreRefused(int length) {
        bridgeError(() -> RfcParameter.setBcdNum(list, 0, z("P"), length, 0, "1"),
                "JniBadBCDNumberFormat", "?", "1");
    }

    @Test
    void sixteenBytesAreTheLongestPackedField() throws JRfcJniException {
        RfcParameter.setBcdNum(list, 0, z("P"), 16, 0, "-1");
        assertArrayEquals(hex("0000000000000000000000000000001D"), RfcParameter.getHex(list, 0));
    }

    @Test
    void negativeValueLengthsAreRefused() {
        bridgeError(() -> RfcParameter.setBytes(list, 0, z("F"), RfcType.CHAR, -1, bytes("x")),
                "IllegalArgument2",
                "{int length = -1} - setBytes(long, int, byte[], int, int, byte[])");
        bridgeError(() -> RfcParameter.setHex(list, 0, z("F"), RfcType.BYTE, -8, bytes("x")),
                "IllegalArgument2",
                "{int length = -8} - setHex(long, int, byte[], int, int, byte[])");
        bridgeError(() -> RfcParameter.setExport(list, 0, RfcType.CHAR, z("F"), -1),
                "IllegalArgument2", "{int length = -1} - setExport(long, int, int, byte[], int)");
    }

    @Test
    void numbersAreNotReadPastTheValue() throws JRfcJniException {
        RfcParameter.setBytes(list, 0, z("SHORT"), RfcType.CHAR, 1, bytes("A"));
        bridgeError(() -> RfcParameter.getInt(list, 0), "JniInvalidDataType", "SHORT",
                "getInt(long, int)", "RFCTYPE_CHAR, length 1");
        bridgeError(() -> RfcParameter.getDouble(list, 1), "JniInvalidDataType", "?",
                "getDouble(long, int)", "RFCTYPE_CHAR, length 0");
        RfcParameter.setExport(list, 2, RfcType.INT, z("WIDE"), 2);
        bridgeError(() -> RfcParameter.getInt(list, 2), "JniInvalidDataType", "WIDE",
                "getInt(long, int)", "RFCTYPE_INT, length 2");
        assertEquals(0, RfcParameter.getInt2(list, 2));
    }

    @Test
    void anEmptyLengthStillHasAValue() throws JRfcJniException {
        RfcParameter.setBytes(list, 0, z("EMPTY"), RfcType.NUM, 0, bytes("12"));
        assertArrayEquals(new byte[0], RfcParameter.getHex(list, 0));
        RfcParameter.setExport(list, 1, RfcType.CHAR, z("NONE"), 0);
        assertArrayEquals(new byte[0], RfcParameter.getBytes(list, 1));
    }
}
