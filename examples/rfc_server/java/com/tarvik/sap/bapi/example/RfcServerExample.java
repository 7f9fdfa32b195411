package com.tarvik.sap.bapi.example;

import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import com.tarvik.sap.bapi.rfcserver.AbapException;
import com.tarvik.sap.bapi.rfcserver.FunctionModule;
import com.tarvik.sap.bapi.rfcserver.RfcFunctionServer;
import java.math.BigDecimal;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The RFC example job, both sides in Java: an RFC server with two function modules written in
 * Java, and a client that calls them through the bridge, synchronously and transactionally.
 *
 * <ul>
 * <li>Z_EXAMPLE_ECHO sends back its parameters NAME (CHAR 20), DAY (DATE), AMOUNT (packed, 2
 * decimals) and COUNT (INT), and its table ITEMS, with one row added.
 * <li>Z_EXAMPLE_RAISE answers with the ABAP exception NOT_AVAILABLE.
 * </ul>
 */
public final class RfcServerExample {
    private static final Table.Layout ITEM = Table.Layout.of("ZEXAMPLE_ITEM")
            .field("TEXT", RfcType.CHAR, 20)
            .field("QUANTITY", RfcType.INT, 4)
            .build();

    private RfcServerExample() {
    }

    public static void main(String[] args) throws Exception {
        AtomicInteger echoes = new AtomicInteger();
        FunctionModule echo = FunctionModule.named("Z_EXAMPLE_ECHO")
                .documentation("sends back its parameters and its table")
                .importing("NAME", RfcType.CHAR, 20)
                .importing("DAY", RfcType.DATE, 0)
                .importing("AMOUNT", RfcType.BCD, 8)
                .importing("COUNT", RfcType.INT, 0)
                .table("ITEMS", ITEM)
                .implementation(call -> {
                    echoes.incrementAndGet();
                    RfcParameter in = call.importing();
                    call.exporting()
                            .setChar("NAME", 20, in.getText("NAME"))
                            .setDate("DAY", in.getText("DAY"))
                            .setBcd("AMOUNT", 8, 2, in.getDecimal("AMOUNT", 2))
                            .setInt("COUNT", in.getInt("COUNT"));
                    Table.Row added = call.table("ITEMS").newRow();
                    added.setText("TEXT", "added by the server");
                    added.setInt("QUANTITY", 1);
                })
                .build();
        FunctionModule raise = FunctionModule.named("Z_EXAMPLE_RAISE")
                .documentation("always raises NOT_AVAILABLE")
                .implementation(call -> {
                    throw new AbapException("NOT_AVAILABLE");
                })
                .build();

        Path transactions = Files.createTempFile("rfc-example", ".tid");
        try (JniSettings settings = new JniSettings();
                RfcFunctionServer server = RfcFunctionServer.builder()
                        .module(echo)
                        .module(raise)
                        .threads(2)
                        .settings(settings)
                        .transactionFile(transactions)
                        .start();
                Connection connection = new Connection()) {
            System.out.println("server listening on port " + server.port());
            connection.open("HOST=127.0.0.1 PORT=" + server.port() + " DEST=EXAMPLE USER=demo");

            try (RfcParameter exporting = new RfcParameter(4);
                    RfcParameter importing = new RfcParameter(4);
                    Table items = new Table(settings, ITEM, Table.INTERNAL_TABLE);
                    RfcTableParameter tables = new RfcTableParameter(1)) {
                exporting.setChar("NAME", 20, "Ada")
                        .setDate("DAY", "20261215")
                        .setBcd("AMOUNT", 8, 2, new BigDecimal("1234.50"))
                        .setInt("COUNT", 3);
                importing.export("NAME", RfcType.CHAR, 20)
                        .export("DAY", RfcType.DATE)
                        .export("AMOUNT", RfcType.BCD, 8)
                        .export("COUNT", RfcType.INT);
                items.create();
                Table.Row row = items.newRow();
                row.setText("TEXT", "sent by the client");
                row.setInt("QUANTITY", 2);
                tables.add("ITEMS", items);

                int code = connection.callReceive("Z_EXAMPLE_ECHO", exporting, importing, tables);
                tables.updateTables();
                System.out.println("Z_EXAMPLE_ECHO returned " + code + ": NAME="
                        + importing.getText("NAME") + " DAY=" + importing.getText("DAY")
                        + " AMOUNT=" + importing.getDecimal("AMOUNT", 2)
                        + " COUNT=" + importing.getInt("COUNT"));
                for (Table.Row item : items.rows()) {
                    System.out.println("  ITEMS row: " + item.getText("TEXT") + ", "
                            + item.getInt("QUANTITY"));
                }

                try {
                    code = connection.callReceive("Z_EXAMPLE_RAISE", null, null, null);
                    System.out.println("Z_EXAMPLE_RAISE returned " + code + ": "
                            + connection.lastErrorMessage());
                } catch (JRfcJniException e) {
                    System.out.println("Z_EXAMPLE_RAISE raised " + e.getKey() + " (return code "
                            + e.getReturnCode() + ")");
                }

                String tid = connection.createTransactionId();
                int before = echoes.get();
                connection.indirectCall("Z_EXAMPLE_ECHO", exporting, tables);
                connection.indirectCall("Z_EXAMPLE_ECHO", exporting, tables);
                connection.confirmTransactionId();
                System.out.println("transaction " + tid + " sent twice, executed "
                        + (echoes.get() - before) + " time(s)");
            }
        } finally {
            Files.deleteIfExists(transactions);
        }
    }
}
