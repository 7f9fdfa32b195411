package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.bytes;
import static com.tarvik.sap.bapi.jni.Expect.hex;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.math.BigDecimal;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The Java API over the parameter natives: parameters by name, texts and numbers. */
class ParameterListApiTest {
    @Test
    void valuesAreSetAndReadByName() throws JRfcJniException {
        try (RfcParameter parameters = new RfcParameter(9)) {
            parameters.setChar("CITY", 10, "Lyon")
                    .setNum("COUNT", 5, "42")
                    .setDate("DAY", "")
                    .setTime("AT", "1230")
                    .setBcd("PRICE", 5, 2, new BigDecimal("-1234.5"))
                    .setInt("ID", 77)
                    .setInt1("FLAG", (byte) 1)
                    .setInt2("SMALL", (short) -2)
                    .setDouble("RATE", 0.25);
            assertEquals("Lyon", parameters.getText("CITY"));
            assertEquals("00042", parameters.getText("COUNT"));
            assertEquals("00000000", parameters.getText("DAY"));
            assertEquals("1230", parameters.getText("AT"));
            assertEquals("-0001234.50", parameters.getBcd("PRICE", 2));
            assertEquals(new BigDecimal("-1234.50"), parameters.getDecimal("PRICE", 2));
            assertEquals(77, parameters.getInt("ID"));
            assertEquals(1, parameters.getInt1("FLAG"));
            assertEquals(-2, parameters.getInt2("SMALL"));
            assertEquals(0.25, parameters.getDouble("RATE"));
        }
    }

    @Test
    void receivedValuesAreDeclaredByName() throws JRfcJniException {
        try (RfcParameter parameters = new RfcParameter(2)) {
            parameters.export("RESULT", RfcType.INT).export("NAME", RfcType.CHAR, 12);
            assertEquals(0, parameters.getInt("RESULT"));
            assertArrayEquals(new byte[12], parameters.getHex("NAME"));
        }
    }

    @Test
    void aNameKeepsItsEntryAndTheListHasRoomForItsCapacity() throws JRfcJniException {
        try (RfcParameter parameters = new RfcParameter(1)) {
            parameters.setInt("ONLY", 1).setInt("ONLY", 2);
            assertEquals(2, parameters.getInt("ONLY"));
            assertThrows(IllegalStateException.class, () -> parameters.setInt("SECOND", 3));
            assertThrows(IllegalArgumentException.class, () -> parameters.getInt("UNKNOWN"));
        }
    }

    @Test
    void bridgeExceptionsNameKindAndDetails() throws JRfcJniException {
        try (RfcParameter parameters = new RfcParameter(1)) {
            parameters.setChar("TEXT", 4, "abc");
            JRfcJniException e = bridgeError(() -> parameters.getBcd("TEXT", 0),
                    "JniInvalidDataType", "TEXT", "getBcdNum(long, int, int)", "RFCTYPE_CHAR");
            assertEquals("JniInvalidDataType: TEXT | getBcdNum(long, int, int) | RFCTYPE_CHAR",
                    e.getMessage());
        }
    }

    @Test
    void textsOfEveryLengthAreReadWhateverWasReadBefore() throws JRfcJniException {
        String longText = "x".repeat(199) + "y";
        String longNumber = "0".repeat(119) + "7";
        try (RfcParameter parameters = new RfcParameter(4)) {
            parameters.setChar("SHORT", 10, "ab").setChar("LONG", 300, longText)
                    .setNum("NUMBER", 120, "7").setInt("ID", 1);
            assertEquals("ab", parameters.getText("SHORT"));
            assertEquals(longText, parameters.getText("LONG"));
            assertEquals("ab", parameters.getText("SHORT"));
            assertEquals(longNumber, parameters.getText("NUMBER"));
            assertEquals(longText, parameters.getText("LONG"));
            bridgeError(() -> parameters.getText("ID"), "JniInvalidDataType", "ID",
                    "getBytes(long, int)", "RFCTYPE_INT");
        }
    }

    @Test
    void closingTwiceIsHarmless() throws JRfcJniException {
        RfcParameter parameters = new RfcParameter(1);
        parameters.close();
        parameters.close();
    }

    @Test
    void aDeclarationMadeAgainClearsTheValueAndASetReplacesIt() throws JRfcJniException {
        try (RfcParameter parameters = new RfcParameter(2)) {
            parameters.setInt("RESULT", 7).export("RESULT", RfcType.INT);
            assertEquals(0, parameters.getInt("RESULT"));
            parameters.setInt("RESULT", 8).export("RESULT", RfcType.INT)
                    .export("RESULT", RfcType.INT);
            assertEquals(0, parameters.getInt("RESULT"));
            parameters.export("NAME", RfcType.CHAR, 4).setChar("NAME", 4, "abcd")
                    .export("NAME", RfcType.CHAR, 4).export("NAME", RfcType.CHAR, 2);
            assertArrayEquals(new byte[2], parameters.getHex("NAME"));
            parameters.export("NAME", RfcType.CHAR, 2).setChar("NAME", 2, "ab");
            assertEquals("ab", parameters.getText("NAME"));
        }
    }

    @Test
    void declarationsTheBridgeRefusesAreRefusedEveryTime() throws JRfcJniException {
        RfcParameter parameters = new RfcParameter(1);
        parameters.export("RESULT", RfcType.INT);
        for (int attempt = 0; attempt < 2; attempt++) {
            bridgeError(() -> parameters.export("RESULT", RfcType.INT, -1), "IllegalArgument2",
                    "{int length = -1} - setExport(long, int, int, byte[], int)");
        }
        parameters.export("RESULT", RfcType.INT);
        parameters.close();
        for (int attempt = 0; attempt < 2; attempt++) {
            bridgeError(() -> parameters.export("RESULT", RfcType.INT), "IllegalArgument2",
                    "{long list = 0} - setExport(long, int, int, byte[], int)");
        }
    }

    interface Step {
        void on(RfcParameter parameters) throws JRfcJniException;
    }

    // Sets and declarations of one entry in turn, keeping or changing its type and length; a
    // CHAR value of ASCII, with a zero character or beyond ASCII, and each fixed-width number.
    static Stream<Arguments> stepsInTurn() {
        return Stream.of(
                Arguments.of("CHAR 10", (Step) p -> p.setChar("V", 10, "HELLO")),
                Arguments.of("CHAR 10 again", (Step) p -> p.setChar("V", 10, "WORLD   ")),
                Arguments.of("CHAR 20", (Step) p -> p.setChar("V", 20, "a longer value")),
                Arguments.of("CHAR 20 shorter", (Step) p -> p.setChar("V", 20, "short")),
                Arguments.of("CHAR 20 full", (Step) p -> p.setChar("V", 20, "x".repeat(20))),
                Arguments.of("CHAR 20 empty", (Step) p -> p.setChar("V", 20, "")),
                Arguments.of("INT", (Step) p -> p.setInt("V", 7)),
                Arguments.of("INT negative", (Step) p -> p.setInt("V", -2)),
                Arguments.of("CHAR 4", (Step) p -> p.setChar("V", 4, "ab")),
                Arguments.of("CHAR 4 beyond ASCII", (Step) p -> p.setChar("V", 4, "Gr\u00fc")),
                Arguments.of("CHAR 4 with a zero", (Step) p -> p.setChar("V", 4, "a\0b")),
                Arguments.of("INT2", (Step) p -> p.setInt2("V", (short) -3)),
                Arguments.of("INT1", (Step) p -> p.setInt1("V", (byte) 5)),
                Arguments.of("FLOAT", (Step) p -> p.setDouble("V", 0.5)),
                Arguments.of("declared INT", (Step) p -> p.export("V", RfcType.INT)),
                Arguments.of("INT after", (Step) p -> p.setInt("V", 9)),
                Arguments.of("declared CHAR 6", (Step) p -> p.export("V", RfcType.CHAR, 6)),
                Arguments.of("CHAR 6 after", (Step) p -> p.setChar("V", 6, "abc")),
                Arguments.of("NUM 6", (Step) p -> p.setNum("V", 6, "12")),
                Arguments.of("CHAR 6 after NUM", (Step) p -> p.setChar("V", 6, "abc")));
    }

    // A value written or read in place must be what the natives store and read, however the
    // entry's type and length changed before: each step is made on a list that made every step
    // before it, twice (the second time in place where it can be), and on a new list.
    @Test
    void valuesInPlaceAreTheNativesValuesAfterEveryChangeOfTypeOrLength()
            throws JRfcJniException {
        try (RfcParameter kept = new RfcParameter(1)) {
            for (Arguments row : stepsInTurn().toList()) {
                String step = (String) row.get()[0];
                Step made = (Step) row.get()[1];
                made.on(kept);
                made.on(kept);
                try (RfcParameter fresh = new RfcParameter(1)) {
                    made.on(fresh);
                    assertArrayEquals(fresh.getHex("V"), kept.getHex("V"), step);
                    assertEquals(readAll(fresh), readAll(kept), step);
                }
            }
        }
    }

    // Every reading of the value, a refusal read as its key.
    private static String readAll(RfcParameter parameters) {
        StringBuilder read = new StringBuilder();
        for (Step get : new Step[] {p -> read.append(p.getText("V")),
                p -> read.append(p.getInt("V")), p -> read.append(p.getInt2("V")),
                p -> read.append(p.getInt1("V")), p -> read.append(p.getDouble("V"))}) {
            try {
                get.on(parameters);
            } catch (JRfcJniException e) {
                read.append(e.getMessage());
            }
            read.append('|');
        }
        return read.toString();
    }

    @Test
    void aClosedListRefusesValuesItWroteInPlaceBefore() throws JRfcJniException {
        RfcParameter parameters = new RfcParameter(2);
        parameters.setChar("TEXT", 4, "ab").setChar("TEXT", 4, "cd").setInt("ID", 1)
                .setInt("ID", 2);
        assertEquals("cd", parameters.getText("TEXT"));
        assertEquals(2, parameters.getInt("ID"));
        parameters.close();
        bridgeError(() -> parameters.setChar("TEXT", 4, "ef"), "IllegalArgument2",
                "{long list = 0} - setBytes(long, int, byte[], int, int, byte[])");
        bridgeError(() -> parameters.setInt("ID", 3), "IllegalArgument2",
                "{long list = 0} - setInt(long, int, byte[], int)");
        bridgeError(() -> parameters.getText("TEXT"), "IllegalArgument2",
                "{long list = 0} - getBytes(long, int)");
        bridgeError(() -> parameters.getInt("ID"), "IllegalArgument2",
                "{long list = 0} - getInt(long, int)");
    }

    static Stream<Arguments> charValues() {
        String tooLong = "{String value} of F: the value takes 4 bytes in code page ";
        return Stream.of(
                Arguments.of("abc", RfcText.UTF_8, 3, bytes("abc"), null),
                Arguments.of("abc", RfcText.LATIN_1, 3, bytes("abc"), null),
                Arguments.of("", RfcText.UTF_8, 0, new byte[0], null),
                Arguments.of("abcd", RfcText.UTF_8, 3, null,
                        tooLong + "4110, more than the field's 3"),
                Arguments.of("abcd", RfcText.LATIN_1, 3, null,
                        tooLong + "1100, more than the field's 3"),
                Arguments.of("caf\u00e9", RfcText.UTF_8, 5, hex("636166c3a9"), null),
                Arguments.of("caf\u00e9", RfcText.LATIN_1, 4, hex("636166e9"), null),
                Arguments.of("\u00e9t\u00e9", RfcText.UTF_8, 4, null,
                        "{String value} of F: the value takes 5 bytes in code page 4110, more"
                                + " than the field's 4"),
                Arguments.of("a\u20ac", RfcText.LATIN_1, 4, null,
                        "{String value} of F: character U+20AC at index 1 has no encoding in code"
                                + " page 1100; send it on a connection with code page 4110"
                                + " (UTF-8)"));
    }

    @ParameterizedTest
    @MethodSource("charValues")
    void charValuesAreTheCodePagesBytesOrRefused(String value, String codePage, int length,
            byte[] written, String refusal) throws JRfcJniException {
        if (refusal == null) {
            byte[] terminated = Arrays.copyOf(written, written.length + 1);
            assertArrayEquals(terminated, RfcText.terminatedValue(value, codePage, "F", length));
        } else {
            bridgeError(() -> RfcText.terminatedValue(value, codePage, "F", length),
                    "IllegalArgument2", refusal);
        }
    }
}
