package com.tarvik.sap.bapi.function;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.client.FunctionCall;
import com.tarvik.sap.bapi.client.FunctionRepository;
import com.tarvik.sap.bapi.client.RfcClient;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.PartnerServer;
import com.tarvik.sap.bapi.jni.Table;
import com.tarvik.sap.bapi.rfcserver.RfcFunctionServer;
import java.math.BigDecimal;
import java.nio.file.Path;
import java.time.LocalDate;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Function modules called by name through the repository, against the module served in Java
 * (a server in this JVM) and in C (the example's server, a process of its own).
 */
class InterfacesTest {
    @TempDir
    static Path directory;

    private static RfcFunctionServer javaServer;
    private static PartnerServer cServer;
    private static RfcDestination javaSide;
    private static RfcDestination cSide;

    @BeforeAll
    static void start() throws Exception {
        javaServer = RfcFunctionServer.builder().module(OrderCheck.module())
                .transactionFile(directory.resolve("transactions.log")).start();
        cServer = PartnerServer.process();
        javaSide = RfcDestination.loopback("JAVA_ORDERS", javaServer.port());
        cSide = RfcDestination.loopback("C_ORDERS", cServer.port());
    }

    @AfterAll
    static void stop() {
        javaServer.close();
        cServer.close();
    }

    static Stream<RfcDestination> servers() {
        return Stream.of(javaSide, cSide);
    }

    // An order call with the customer and `items` items set by name.
    private static FunctionCall order(RfcClient client, String customer, int items)
            throws JRfcJniException {
        FunctionCall call = client.function("Z_ORDER_CHECK");
        call.set("CUSTOMER", customer).set("ORDER_DATE", LocalDate.of(2026, 12, 15));
        Table rows = call.table("ITEMS");
        for (int i = 0; i < items; i++) {
            fill(rows.newRow(), i);
        }
        return call;
    }

    private static void fill(Table.Row row, int item) throws JRfcJniException {
        row.setText("MATERIAL", "M-" + (100 + item));
        row.setText("QUANTITY", "00012");
        row.setText("DELIVERY", "20261220");
        row.setDecimal("PRICE", new BigDecimal("19.99"));
    }

    @ParameterizedTest
    @MethodSource("servers")
    void aRealisticModuleIsCalledByNameWithoutALength(RfcDestination server) throws Exception {
        try (RfcClient client = RfcClient.open(server);
                FunctionCall call = order(client, "ACME", 2)) {
            call.call();
            assertEquals(Map.of("TYPE", "S", "ID", "ZORDER", "NUMBER", "000", "MESSAGE",
                    "2 items checked for ACME"), call.getStructure("RETURN"));
            assertEquals(2, call.get("ITEM_COUNT"));
            assertEquals(new BigDecimal("19.99"), call.table("ITEMS").row(1).getDecimal("PRICE"));
        }
    }

    static Stream<Arguments> exceptions() {
        String undeclared = "Z_ORDER_CHECK raised exception NOT_DECLARED, which its interface"
                + " does not declare; it declares CUSTOMER_UNKNOWN, ITEMS_EMPTY";
        return servers().flatMap(server -> Stream.of(
                Arguments.of(server, "UNKNOWN", 1, "CUSTOMER_UNKNOWN",
                        "customer UNKNOWN does not exist"),
                Arguments.of(server, "ACME", 0, "ITEMS_EMPTY", "the order has no items"),
                Arguments.of(server, "UNDECLARED", 1, AbapException.SYSTEM_FAILURE, undeclared)));
    }

    @ParameterizedTest
    @MethodSource("exceptions")
    void exceptionsArriveWithTheirTextAndUndeclaredOnesAsSystemFailures(RfcDestination server,
            String customer, int items, String key, String text) throws Exception {
        try (RfcClient client = RfcClient.open(server);
                FunctionCall call = order(client, customer, items)) {
            AbapException e = assertThrows(AbapException.class, call::call);
            assertEquals(key, e.key());
            assertEquals(text, e.text());
        }
    }

    @ParameterizedTest
    @MethodSource("servers")
    void aFailedCallByNameLeavesNoValuesOfTheCallBefore(RfcDestination server) throws Exception {
        // The customer of each call in turn; UNKNOWN raises an exception.
        String[] customers = {"ACME", "UNKNOWN", "ACME"};
        try (RfcClient client = RfcClient.open(server);
                FunctionCall call = order(client, customers[0], 2)) {
            for (String customer : customers) {
                boolean fails = customer.equals("UNKNOWN");
                call.set("CUSTOMER", customer);
                if (fails) {
                    assertThrows(AbapException.class, call::call);
                } else {
                    call.call();
                }
                assertEquals(fails ? 0 : 2, call.get("ITEM_COUNT"));
                assertEquals(fails ? "" : "2 items checked for ACME",
                        call.getStructure("RETURN").get("MESSAGE"));
            }
        }
    }

    @Test
    void aModuleThatFailsReachesTheCallerWithItsMessageOnly() throws Exception {
        try (RfcClient client = RfcClient.open(javaSide);
                FunctionCall call = order(client, "FAIL", 1)) {
            AbapException e = assertThrows(AbapException.class, call::call);
            assertEquals(AbapException.SYSTEM_FAILURE, e.key());
            assertEquals("function module Z_ORDER_CHECK failed: stock database unavailable",
                    e.text());
        }
    }

    interface Mistake {
        void make(FunctionCall call) throws Exception;
    }

    static Stream<Arguments> mistakes() {
        String order = "Z_ORDER_CHECK: parameter ";
        String echo = "ECHO: parameter ";
        return Stream.of(
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.set("CUSTOMR", "ACME"), order
                        + "CUSTOMR: not in the interface; its importing and changing parameters"
                        + " are CUSTOMER, ORDER_DATE"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.set("CUSTOMER", 42),
                        order + "CUSTOMER: is CHAR, which takes a String, not Integer"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.set("CUSTOMER", "ACME-CORPORATION"),
                        order + "CUSTOMER: a value of 16 characters is longer than its 10"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.set("ORDER_DATE", "20230229"),
                        order + "ORDER_DATE: DATE value \"20230229\" is no date (YYYYMMDD)"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.set("ITEM_COUNT", 3), order
                        + "ITEM_COUNT: is exporting: the function sends it, the caller does not"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.get("CUSTOMER"), order
                        + "CUSTOMER: is importing: the function takes it and does not send it"
                        + " back"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.get("TOTAL"), order
                        + "TOTAL: not in the interface; its exporting and changing parameters"
                        + " are RETURN, ITEM_COUNT"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.table("LINES"),
                        order + "LINES: not in the interface; its table parameters are ITEMS"),
                Arguments.of("Z_ORDER_CHECK", (Mistake) c -> c.set("ORDER_DATE",
                        LocalDate.of(2026, 1, 2)).call(),
                        order + "CUSTOMER: required importing parameter not set"),
                Arguments.of("ECHO", (Mistake) c -> c.set("NUM", "12a"),
                        echo + "NUM: NUM value \"12a\" has other than digits"),
                Arguments.of("ECHO", (Mistake) c -> c.set("NUM", "1234567"),
                        echo + "NUM: NUM value of 7 digits is longer than its 6"),
                Arguments.of("ECHO", (Mistake) c -> c.set("BCD",
                        new BigDecimal("123456789012345.5")), echo + "BCD: packed value"
                        + " 123456789012345.5 has more digits than 8 bytes with 2 decimals hold"
                        + " (13 before the point, 2 after)"),
                Arguments.of("ECHO", (Mistake) c -> c.set("BCD", new BigDecimal("1.234")),
                        echo + "BCD: packed value 1.234 has more digits than 8 bytes with 2"
                        + " decimals hold (13 before the point, 2 after)"),
                Arguments.of("ECHO", (Mistake) c -> c.set("TIME", "246000"),
                        echo + "TIME: TIME value \"246000\" is no time (HHMMSS)"),
                Arguments.of("ECHO", (Mistake) c -> c.set("INT1", 300),
                        echo + "INT1: INT1 value 300 is outside 0 to 255"),
                Arguments.of("ECHO", (Mistake) c -> c.set("BYTE", "text"),
                        echo + "BYTE: is BYTE, which takes a byte[], not String"));
    }

    @ParameterizedTest
    @MethodSource("mistakes")
    void everyMistakeIsRefusedBeforeAnythingIsSent(String function, Mistake mistake,
            String message) throws Exception {
        try (RfcClient client = RfcClient.open(cSide);
                FunctionCall call = client.function(function)) {
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                    () -> mistake.make(call));
            assertEquals(message, e.getMessage());
        }
    }

    static Stream<Arguments> smuggled() {
        String order = "Z_ORDER_CHECK: parameter ";
        return servers().flatMap(server -> Stream.of(
                Arguments.of(server, (Mistake) c -> c.setChar("CUSTOMER", 16, "ACME-CORPORATION"),
                        order + "CUSTOMER: a value of 16 characters is longer than its 10"),
                Arguments.of(server, (Mistake) c -> c.setInt("CUSTOMER", 7),
                        order + "CUSTOMER: is CHAR, a value of type INT was sent"),
                Arguments.of(server, (Mistake) c -> c.setChar("CUSTOMR", 10, "ACME"), order
                        + "CUSTOMR: not in the interface; its importing and changing parameters"
                        + " are CUSTOMER, ORDER_DATE")));
    }

    @ParameterizedTest
    @MethodSource("smuggled")
    void theServerRefusesHandTypedCallsThatDoNotFit(RfcDestination server, Mistake mistake,
            String message) throws Exception {
        try (RfcClient client = RfcClient.open(server);
                FunctionCall call = client.function("Z_ORDER_CHECK")) {
            mistake.make(call);
            JRfcJniException e = assertThrows(JRfcJniException.class, call::call);
            assertEquals("RFC_INVALID_CALL", e.getKey());
            assertEquals(message, e.getRfcMessage());
        }
    }

    @Test
    void eachFunctionIsLookedUpOncePerDestination() throws Exception {
        servers().forEach(server -> FunctionRepository.of(server).invalidateAll());
        long before = InterfaceHooks.callCount("RfcGetInterface");
        for (RfcDestination server : servers().toList()) {
            for (int client = 0; client < 2; client++) {
                try (RfcClient opened = RfcClient.open(server)) {
                    for (int i = 0; i < 3; i++) {
                        try (FunctionCall call = order(opened, "ACME", 1)) {
                            call.call();
                        }
                    }
                }
            }
        }
        assertEquals(before + 2, InterfaceHooks.callCount("RfcGetInterface"));
        FunctionRepository.of(cSide).invalidate("Z_ORDER_CHECK");
        try (RfcClient client = RfcClient.open(cSide);
                FunctionCall call = order(client, "ACME", 1)) {
            call.call();
        }
        assertEquals(before + 3, InterfaceHooks.callCount("RfcGetInterface"));
    }

    @Test
    void aServerWithoutInterfacesAnswersNotSupportedAndHandTypedCallsStillWork()
            throws Exception {
        RfcDestination older = RfcDestination.loopback("OLDER_SERVER", javaServer.port());
        InterfaceHooks.setFeatures("");  // this JVM's server now hellos as older ones do
        try (RfcClient client = RfcClient.open(older)) {
            InterfaceHooks.setFeatures("interfaces units");
            long before = InterfaceHooks.callCount("RfcGetInterface");
            try (FunctionCall call = client.function("Z_ORDER_CHECK")) {
                JRfcJniException e = assertThrows(JRfcJniException.class,
                        () -> call.set("CUSTOMER", "ACME"));
                assertEquals("RFC_NOT_SUPPORTED", e.getKey());
                assertEquals("the server at 127.0.0.1:" + javaServer.port() + " does not support"
                        + " interface lookups; call Z_ORDER_CHECK with parameters declared by"
                        + " hand", e.getRfcMessage());
            }
            assertEquals(before + 1, InterfaceHooks.callCount("RfcGetInterface"));
            try (FunctionCall call = client.function("Z_ORDER_CHECK");
                    JniSettings settings = new JniSettings();
                    Table items = new Table(settings, OrderCheck.ITEM, Table.INTERNAL_TABLE)) {
                items.codePage(client.connection().codePage());
                items.create();
                fill(items.newRow(), 0);
                call.setChar("CUSTOMER", 10, "ACME").table("ITEMS", items)
                        .expectInt("ITEM_COUNT").call();
                assertEquals(1, call.getInt("ITEM_COUNT"));
            }
        } finally {
            InterfaceHooks.setFeatures("interfaces units");
        }
    }

    @Test
    void handTypedCallsKeepWorkingAndTooLongCharValuesThrow() throws Exception {
        try (RfcClient client = RfcClient.open(cSide);
                FunctionCall echo = client.function("ECHO")) {
            echo.setChar("CHAR", 10, "hello").expectChar("CHAR", 10).call();
            assertEquals("hello", echo.getText("CHAR"));
            JRfcJniException e = assertThrows(JRfcJniException.class,
                    () -> echo.setChar("CHAR", 3, "toolong"));
            assertTrue(e.getDetails()[0].endsWith("more than the field's 3"), e.getMessage());
        }
    }
}
