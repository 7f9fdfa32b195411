package com.tarvik.sap.bapi.client;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.PartnerServer;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;

/** Calls and lists used again and again: what one call left never shows in the next. */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class ReusedCallTest {
    private PartnerServer server;
    private RfcDestination destination;

    @BeforeAll
    void start() throws Exception {
        server = PartnerServer.process();
        destination = RfcDestination.loopback("ECHO", server.port());
    }

    @AfterAll
    void stop() throws Exception {
        server.close();
    }

    private static void echoes(FunctionCall echo, String text, int number)
            throws JRfcJniException {
        echo.setChar("CHAR", 10, text).setInt("INT", number).expectChar("CHAR", 10)
                .expectInt("INT").call();
        assertEquals(text, echo.getText("CHAR"));
        assertEquals(number, echo.getInt("INT"));
    }

    @Test
    void valuesDeclaredAgainReadEmptyAfterAFailedCall() throws Exception {
        try (RfcClient client = RfcClient.open(destination);
                FunctionCall echo = client.function("ECHO")) {
            echoes(echo, "first", 1);
            // INT sent as a CHAR: ECHO's interface refuses the call.
            echo.setChar("INT", 4, "X").expectChar("CHAR", 10).expectInt("INT");
            assertThrows(JRfcJniException.class, echo::call);
            assertEquals("", echo.getText("CHAR"));
            assertEquals(0, echo.getInt("INT"));
            echoes(echo, "third", 3);
        }
    }

    @Test
    void valuesDeclaredAgainReadEmptyUntilACallReturnsThem() throws Exception {
        try (RfcClient client = RfcClient.open(destination);
                RfcParameter exporting = new RfcParameter(2);
                RfcParameter importing = new RfcParameter(3)) {
            Connection connection = client.connection();
            exporting.codePage(connection.codePage()).setChar("CHAR", 10, "first")
                    .setInt("INT", 1);
            importing.codePage(connection.codePage()).export("CHAR", RfcType.CHAR, 10)
                    .export("INT", RfcType.INT);
            connection.callReceive("ECHO", exporting, importing, null);
            assertEquals("first", importing.getText("CHAR"));

            importing.export("CHAR", RfcType.CHAR, 10).export("INT", RfcType.INT);
            assertEquals("", importing.getText("CHAR"));
            assertEquals(0, importing.getInt("INT"));
            exporting.setChar("CHAR", 10, "second");
            connection.callReceive("ECHO", exporting, importing, null);
            assertEquals("second", importing.getText("CHAR"));

            // GET_TOTAL returns neither CHAR nor INT.
            importing.export("CHAR", RfcType.CHAR, 10).export("INT", RfcType.INT)
                    .export("TOTAL", RfcType.INT);
            connection.callReceive("GET_TOTAL", null, importing, null);
            assertEquals("", importing.getText("CHAR"));
            assertEquals(0, importing.getInt("INT"));

            // A shorter declaration of the same value takes effect.
            importing.export("CHAR", RfcType.CHAR, 3);
            connection.callReceive("ECHO", exporting, importing, null);
            assertEquals("sec", importing.getText("CHAR"));
        }
    }

    // Under -Xcheck:jni, where a native that left local references beyond its frame's capacity
    // would be reported and fail the suite.
    @Test
    void manyCallsOfTwoFunctionsInTurnOnOneConnection() throws Exception {
        try (RfcClient client = RfcClient.open(destination);
                FunctionCall echo = client.function("ECHO");
                FunctionCall totals = client.function("GET_TOTAL")) {
            for (int i = 0; i < 5_000; i++) {
                echoes(echo, "call " + i, i);
                totals.expectInt("TOTAL").expectInt("BOOKINGS").call();
                assertEquals(0, totals.getInt("BOOKINGS"));
            }
        }
    }
}
