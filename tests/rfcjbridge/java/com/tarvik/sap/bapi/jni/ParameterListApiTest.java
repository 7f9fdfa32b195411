package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.math.BigDecimal;
import org.junit.jupiter.api.Test;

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
    void closingTwiceIsHarmless() throws JRfcJniException {
        RfcParameter parameters = new RfcParameter(1);
        parameters.close();
        parameters.close();
    }
}
