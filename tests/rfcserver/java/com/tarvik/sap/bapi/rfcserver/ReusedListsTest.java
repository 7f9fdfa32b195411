package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Queue;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A server thread serves a module's calls with the same lists and tables, made as new before
 * each call: what one call sent, set, added or left behind by throwing never reaches the next.
 */
class ReusedListsTest {
    private static final int TEXT_LENGTH = 20;

    @TempDir
    Path directory;

    /** What the module found when it started: a call that sent nothing finds it all empty. */
    private record Seen(String text, int n, int rows, String workRowKey, boolean noResults) {
    }

    private final Queue<Seen> seen = new ConcurrentLinkedQueue<>();
    private JniSettings settings;
    private RfcFunctionServer server;

    /**
     * Z_KEEP records what it found and answers COUNT (the rows it got); by TEXT it also answers
     * ECHO, changes and adds rows, and throws ("THROW") or raises ("ABAP") after doing so.
     */
    private FunctionModule keep() {
        return FunctionModule.named("Z_KEEP")
                .importing("TEXT", RfcType.CHAR, TEXT_LENGTH)
                .importing("N", RfcType.INT, 0)
                .table("ROWS", Fixtures.ROW)
                .implementation(call -> {
                    String text = call.importing().getText("TEXT");
                    Table rows = call.table("ROWS");
                    seen.add(new Seen(text, call.importing().getInt("N"), rows.rowCount(),
                            rows.getText("KEY"), noParameter(call.exporting(), "ECHO")));
                    call.exporting().setInt("COUNT", rows.rowCount());
                    if (text.isEmpty()) {
                        return;
                    }
                    call.exporting().setChar("ECHO", TEXT_LENGTH, text);
                    // Left in the table's work row, and a row added.
                    rows.appendEmptyRow();
                    rows.lockRow(0);
                    rows.setText("KEY", "LOCKED");
                    rows.newRow().setText("KEY", "ADDED");
                    switch (text) {
                        case "THROW" -> throw new IllegalStateException("a bug in the module");
                        case "ABAP" -> throw new AbapException("NOT_FOUND");
                        // Not caught by the server: the connection ends.
                        case "ERROR" -> throw new AssertionError("a broken module");
                        default -> { }
                    }
                }).build();
    }

    private static boolean noParameter(RfcParameter list, String name) throws JRfcJniException {
        try {
            list.getText(name);
            return false;
        } catch (IllegalArgumentException e) {
            return true;
        }
    }

    private void start(int threads) throws Exception {
        settings = new JniSettings();
        server = RfcFunctionServer.builder()
                .module(keep())
                .threads(threads)
                .settings(settings)
                .transactionFile(directory.resolve("transactions.log"))
                .start();
    }

    @AfterEach
    void stop() {
        if (server != null) {
            server.close();
        }
        if (settings != null) {
            settings.close();
        }
    }

    /** One call: TEXT and N when not null, ROWS with that many rows when not negative. */
    private record Sent(String text, Integer n, int rows) {
        Seen expected() {
            return new Seen(text == null ? "" : text, n == null ? 0 : n, Math.max(rows, 0), "",
                    true);
        }
    }

    /** What the client received: the call's code, ECHO, COUNT and the rows sent back. */
    private record Answered(int code, String echo, int count, int rows) {
    }

    private Answered call(Fixtures.Client client, Sent sent) throws JRfcJniException {
        try (RfcParameter arguments = new RfcParameter(2);
                RfcParameter results = new RfcParameter(2);
                Table rows = Fixtures.rows(settings, Math.max(sent.rows(), 0));
                RfcTableParameter tables = new RfcTableParameter(1)) {
            if (sent.text() != null) {
                arguments.setChar("TEXT", TEXT_LENGTH, sent.text());
            }
            if (sent.n() != null) {
                arguments.setInt("N", sent.n());
            }
            results.export("ECHO", RfcType.CHAR, TEXT_LENGTH).export("COUNT", RfcType.INT);
            if (sent.rows() >= 0) {
                tables.add("ROWS", rows);
            }
            int code = client.call("Z_KEEP", arguments, results, tables);
            tables.updateTables();
            return new Answered(code, results.getText("ECHO"), results.getInt("COUNT"),
                    rows.rowCount());
        }
    }

    @Test
    void aCallFindsItsListsAsNewWhateverTheCallsBeforeItLeft() throws Exception {
        // One thread, so that every call meets the lists the call before it left.
        start(1);
        List<Sent> calls = List.of(
                new Sent("FIRST", 5, 3),
                new Sent(null, null, -1),
                new Sent("THROW", 7, 2),
                new Sent(null, null, -1),
                new Sent("ABAP", 9, 1),
                new Sent(null, null, 0),
                new Sent("ERROR", 3, 4),
                new Sent(null, null, -1),
                new Sent("AGAIN", null, 10),
                new Sent(null, 4, 6),
                new Sent(null, null, -1));
        Fixtures.Client client = new Fixtures.Client(server.port());
        try {
            for (Sent sent : calls) {
                Answered answered = call(client, sent);
                assertEquals(sent.expected(), seen.poll(), sent.toString());
                String text = sent.expected().text();
                switch (text) {
                    case "THROW", "ABAP" -> {
                        assertNotEquals(0, answered.code(), sent.toString());
                        assertEquals(text.equals("THROW") ? RfcFunctionServer.SYSTEM_FAILURE
                                : "NOT_FOUND", ClientHooks.lastErrorKey());
                    }
                    case "ERROR" -> {
                        assertNotEquals(0, answered.code(), sent.toString());
                        client.close();
                        client = new Fixtures.Client(server.port());
                    }
                    default -> assertEquals(new Answered(0, text, sent.expected().rows(),
                            Math.max(sent.rows(), 0) + (text.isEmpty() ? 0 : 2)), answered,
                            sent.toString());
                }
            }
        } finally {
            client.close();
        }
    }

    @Test
    void twoThreadsEachKeepTheirOwnLists() throws Exception {
        start(2);
        int callsPerClient = 300;
        ExecutorService clients = Executors.newFixedThreadPool(2);
        try {
            List<Future<List<String>>> results = new ArrayList<>();
            for (int c = 0; c < 2; c++) {
                String name = "c" + c + "-";
                results.add(clients.submit(() -> {
                    List<String> wrong = new ArrayList<>();
                    try (Fixtures.Client client = new Fixtures.Client(server.port())) {
                        for (int i = 0; i < callsPerClient; i++) {
                            Sent sent = i % 5 == 0 ? new Sent(null, null, -1)
                                    : new Sent(name + i, i, i % 7);
                            Answered answered = call(client, sent);
                            Answered expected = new Answered(0, sent.expected().text(),
                                    sent.expected().rows(),
                                    sent.expected().rows() + (sent.text() == null ? 0 : 2));
                            if (!expected.equals(answered)) {
                                wrong.add(sent + " answered " + answered);
                            }
                        }
                    }
                    return wrong;
                }));
            }
            for (Future<List<String>> result : results) {
                assertEquals(List.of(), result.get());
            }
        } finally {
            clients.shutdownNow();
        }
        assertEquals(2 * callsPerClient, seen.size());
        for (Seen s : seen) {
            assertTrue(s.noResults() && s.workRowKey().isEmpty(), s.toString());
            if (s.text().isEmpty()) {
                assertEquals(new Seen("", 0, 0, "", true), s);
            } else {
                int i = Integer.parseInt(s.text().substring(3));
                assertEquals(new Seen(s.text(), i, i % 7, "", true), s);
            }
        }
    }
}
