package com.tarvik.sap.bapi.example;

import com.tarvik.sap.bapi.client.AbapException;
import com.tarvik.sap.bapi.client.FunctionCall;
import com.tarvik.sap.bapi.client.RfcClient;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.math.BigDecimal;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The RFC example job: starts the example's RFC server (rfc_echo_server, written with the RFC
 * layer's C interface), then calls its function modules through the bridge: ECHO with typed
 * parameters and a table, RAISE for an ABAP exception, BOOK transactionally, GET_TOTAL.
 *
 * <p>Usage: {@code java -Djava.library.path=<build>/lib -cp <jars> ...RfcExample
 * <path of rfc_echo_server>}
 */
public final class RfcExample {
    private RfcExample() {
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: RfcExample <path of rfc_echo_server>");
            System.exit(2);
        }
        Path portFile = Files.createTempFile("rfc-example-", ".port");
        Files.delete(portFile);
        // The server listens on a free loopback port and writes it to the port file.
        Process server = new ProcessBuilder(args[0], "-p0", "-f" + portFile, "-t60")
                .inheritIO().start();
        try {
            int port = waitForPort(portFile, server);
            RfcDestination destination = RfcDestination.loopback("ECHO", port)
                    .withUser("EXAMPLE", "100", "E");
            System.out.println("connect string: " + destination.connectString());
            try (JniSettings settings = new JniSettings();
                    RfcClient client = RfcClient.open(destination)) {
                echo(settings, client);
                raise(client);
                book(client);
            }
        } finally {
            server.destroy();
            server.waitFor();
        }
    }

    private static void echo(JniSettings settings, RfcClient client) throws Exception {
        Table.Layout layout = Table.Layout.of("ECHO_ROW").field("NAME", RfcType.CHAR, 20)
                .field("AMOUNT", RfcType.BCD, 8, 2).field("QUANTITY", RfcType.INT, 4)
                .field("CODE", RfcType.CHAR, 8).build();
        try (Table rows = new Table(settings, layout, Table.INTERNAL_TABLE);
                FunctionCall echo = client.function("ECHO")) {
            rows.create();
            String[] names = {"apples", "pears", "plums"};
            for (int i = 0; i < names.length; i++) {
                Table.Row row = rows.newRow();
                row.setText("NAME", names[i]);
                row.setDecimal("AMOUNT", new BigDecimal("1.25").multiply(BigDecimal.valueOf(i + 1)));
                row.setInt("QUANTITY", 10 * (i + 1));
            }
            echo.setChar("CHAR", 10, "hello").setDate("DATE", "20261215")
                    .setBcd("BCD", 8, 2, new BigDecimal("-1234.50")).setInt("INT", 42)
                    .setDouble("FLOAT", 3.5).table("ROWS", rows)
                    .expectChar("CHAR", 10).expect("DATE", RfcType.DATE, 8)
                    .expect("BCD", RfcType.BCD, 8).expectInt("INT")
                    .expect("FLOAT", RfcType.FLOAT, 8).expectInt("ROW_COUNT")
                    .call();
            System.out.println("ECHO: CHAR=" + echo.getText("CHAR") + " DATE="
                    + echo.getText("DATE") + " BCD=" + echo.getDecimal("BCD", 2) + " INT="
                    + echo.getInt("INT") + " FLOAT=" + echo.getDouble("FLOAT") + " ROW_COUNT="
                    + echo.getInt("ROW_COUNT"));
            for (Table.Row row : rows.rows()) {
                System.out.println("  row " + row.index() + ": " + row.getText("NAME") + " "
                        + row.getDecimal("AMOUNT") + " " + row.getInt("QUANTITY"));
            }
        }
    }

    private static void raise(RfcClient client) throws Exception {
        try (FunctionCall raise = client.function("RAISE")) {
            raise.setChar("EXCEPTION", 32, "OUT_OF_STOCK").call();
            System.out.println("RAISE: no exception?");
        } catch (AbapException e) {
            System.out.println("RAISE: ABAP exception " + e.exceptionName() + " ("
                    + e.getRfcMessage() + ")");
        }
    }

    private static void book(RfcClient client) throws Exception {
        try (FunctionCall book = client.function("BOOK");
                FunctionCall total = client.function("GET_TOTAL")) {
            for (int amount : new int[] {100, 250}) {
                String tid = book.setInt("AMOUNT", amount).callTransactionally();
                System.out.println("BOOK " + amount + " under transaction " + tid);
            }
            total.expectInt("TOTAL").expectInt("BOOKINGS").expectInt("COMMITS")
                    .expectInt("CONFIRMS").call();
            System.out.println("GET_TOTAL: TOTAL=" + total.getInt("TOTAL") + " BOOKINGS="
                    + total.getInt("BOOKINGS") + " COMMITS=" + total.getInt("COMMITS")
                    + " CONFIRMS=" + total.getInt("CONFIRMS"));
        }
    }

    private static int waitForPort(Path portFile, Process server) throws Exception {
        for (int i = 0; i < 3000; i++) {
            if (Files.exists(portFile)) {
                int port = Integer.parseInt(Files.readString(portFile).trim());
                Files.delete(portFile);
                return port;
            }
            if (!server.isAlive()) {
                throw new IllegalStateException("the server ended with " + server.exitValue());
            }
            Thread.sleep(10);
        }
        throw new IllegalStateException("the server told no port");
    }
}
