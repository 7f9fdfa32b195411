package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.client.FunctionCall;
import com.tarvik.sap.bapi.client.RfcClient;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcText;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.io.IOException;
import java.math.BigDecimal;
import java.net.InetAddress;
import java.net.Socket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** A Java client calls Java function modules through the bridge's server in one JVM. */
class RfcFunctionServerTest {
    private static final int THREADS = 4;

    @TempDir
    Path directory;

    private final AtomicInteger echoCalls = new AtomicInteger();
    private final AtomicLong failuresHeard = new AtomicLong();
    private JniSettings settings;
    private RfcFunctionServer server;

    @BeforeEach
    void start() throws Exception {
        settings = new JniSettings();
        server = RfcFunctionServer.builder()
                .module(Fixtures.echo(echoCalls))
                .module(Fixtures.fail())
                .module(Fixtures.text())
                .module(FunctionModule.named("Z_BROKEN").implementation(call -> {
                    throw new IllegalStateException("a bug in the module");
                }).build())
                .threads(THREADS)
                .settings(settings)
                .transactionFile(directory.resolve("transactions.log"))
                .failureListener(failure -> failuresHeard.incrementAndGet())
                .start();
    }

    @AfterEach
    void stop() {
        server.close();
        settings.close();
    }

    @Test
    void everyParameterTypeAndTenThousandRowsTravelBothWaysUnchanged() throws Exception {
        try (Fixtures.Client client = new Fixtures.Client(server.port());
                RfcParameter arguments = Fixtures.echoArguments(7);
                RfcParameter results = Fixtures.echoResults();
                Table rows = Fixtures.rows(settings, 10_000);
                RfcTableParameter tables = new RfcTableParameter(1)) {
            List<byte[]> sent = Fixtures.rowBytes(rows);
            tables.add("ROWS", rows);

            assertEquals(0, client.call("Z_ECHO", arguments, results, tables));
            tables.updateTables();

            for (FunctionModule.Parameter p : Fixtures.PARAMETERS) {
                assertArrayEquals(arguments.getHex(p.name()), results.getHex(p.name()), p.name());
            }
            assertEquals("text 7", results.getText("TEXT"));
            assertEquals(new BigDecimal("-12345.67"), results.getDecimal("AMOUNT", 2));
            assertEquals(-7, results.getInt("I"));
            List<byte[]> received = Fixtures.rowBytes(rows);
            assertEquals(10_000, received.size());
            for (int i = 0; i < sent.size(); i++) {
                assertArrayEquals(sent.get(i), received.get(i), "row " + i);
            }
        }
    }

    @Test
    void theBridgesOwnClientCallsTheServerSynchronouslyAndTransactionally() throws Exception {
        try (Connection connection = new Connection();
                RfcParameter arguments = Fixtures.echoArguments(11);
                RfcParameter results = Fixtures.echoResults();
                Table rows = Fixtures.rows(settings, 100);
                RfcTableParameter tables = new RfcTableParameter(1)) {
            connection.open("HOST=127.0.0.1 PORT=" + server.port());
            List<byte[]> sent = Fixtures.rowBytes(rows);
            tables.add("ROWS", rows);
            assertEquals(0, connection.callReceive("Z_ECHO", arguments, results, tables));
            tables.updateTables();
            for (FunctionModule.Parameter p : Fixtures.PARAMETERS) {
                assertArrayEquals(arguments.getHex(p.name()), results.getHex(p.name()), p.name());
            }
            List<byte[]> received = Fixtures.rowBytes(rows);
            for (int i = 0; i < sent.size(); i++) {
                assertArrayEquals(sent.get(i), received.get(i), "row " + i);
            }

            JRfcJniException raised = assertThrows(JRfcJniException.class,
                    () -> connection.callReceive("Z_FAIL", null, null, tables));
            assertEquals(2, raised.getReturnCode());
            assertEquals("NOT_FOUND", raised.getKey());

            int before = echoCalls.get();
            connection.createTransactionId();
            connection.indirectCall("Z_ECHO", arguments, null);
            connection.indirectCall("Z_ECHO", arguments, null);
            connection.confirmTransactionId();
            assertEquals(before + 1, echoCalls.get());
        }
    }

    @Test
    void anAbapExceptionReachesTheCallerWithItsTables() throws Exception {
        try (Fixtures.Client client = new Fixtures.Client(server.port());
                Table rows = new Table(settings, Fixtures.ROW, Table.INTERNAL_TABLE);
                RfcTableParameter tables = new RfcTableParameter(1)) {
            rows.create();
            tables.add("ROWS", rows);
            assertEquals(2, client.call("Z_FAIL", null, null, tables));
            assertEquals("NOT_FOUND", ClientHooks.lastErrorKey());
            tables.updateTables();
            assertEquals(1, rows.rowCount());
            assertEquals("RAISED", rows.row(0).getText("KEY"));

            // The RFC layer itself answers for a module nobody installed.
            assertEquals(1, client.call("Z_NOBODY", null, null, null));
            assertEquals("FUNCTION_NOT_FOUND", ClientHooks.lastErrorKey());

            assertEquals(2, client.call("Z_BROKEN", null, null, null));
            assertEquals(RfcFunctionServer.SYSTEM_FAILURE, ClientHooks.lastErrorKey());
            assertTrue(server.failures().stream()
                    .anyMatch(e -> e instanceof IllegalStateException));

            // The connection serves on after every kind of failure.
            try (RfcParameter arguments = Fixtures.echoArguments(1);
                    RfcParameter results = Fixtures.echoResults()) {
                assertEquals(0, client.call("Z_ECHO", arguments, results, null));
            }
        }
    }

    @Test
    void failuresAreCountedAndHeardButOnlyTheLatestAreKept() throws Exception {
        int abortedConnects = 300;
        int brokenCalls = 150;
        for (int i = 0; i < abortedConnects; i++) {
            // Connects and leaves without a word.
            new Socket(InetAddress.getLoopbackAddress(), server.port()).close();
        }
        try (Fixtures.Client client = new Fixtures.Client(server.port())) {
            for (int i = 0; i < brokenCalls; i++) {
                assertEquals(2, client.call("Z_BROKEN", null, null, null));
            }
        }
        List<Throwable> kept = server.failures();
        assertTrue(kept.size() <= RfcFunctionServer.RETAINED_FAILURES, "kept " + kept.size());
        assertTrue(server.failureCount() >= brokenCalls, "counted " + server.failureCount());
        assertTrue(kept.get(kept.size() - 1) instanceof IllegalStateException, kept::toString);
        assertTrue(failuresHeard.get() >= brokenCalls, "heard " + failuresHeard.get());
    }

    @Test
    void aRunningServerKeepsNoFilesInTheTemporaryDirectory() throws Exception {
        // A server that is killed cannot clean up: whatever it keeps there stays for good.
        server.close();
        Path temporary = Path.of(System.getProperty("java.io.tmpdir"));
        List<Path> before = serverFiles(temporary);
        server = RfcFunctionServer.builder()
                .module(Fixtures.echo(echoCalls))
                .settings(settings)
                .transactionFile(directory.resolve("restarted.log"))
                .start();
        assertEquals(before, serverFiles(temporary));
    }

    private static List<Path> serverFiles(Path temporary) throws IOException {
        try (Stream<Path> entries = Files.list(temporary)) {
            return entries.filter(entry -> entry.getFileName().toString().startsWith("rfcserver"))
                    .sorted()
                    .toList();
        }
    }

    @Test
    void aTransactionSentTwiceIsExecutedOnce() throws Exception {
        try (Fixtures.Client client = new Fixtures.Client(server.port());
                RfcParameter arguments = Fixtures.echoArguments(3)) {
            String tid = ClientHooks.createTransactionId(client.handle);
            assertNotNull(tid);
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_ECHO", arguments.handle(),
                    0, tid));
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_ECHO", arguments.handle(),
                    0, tid));
            assertEquals(1, echoCalls.get());
            assertEquals(0, ClientHooks.confirm(client.handle, tid));

            String other = ClientHooks.createTransactionId(client.handle);
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_ECHO", arguments.handle(),
                    0, other));
            assertEquals(2, echoCalls.get());
        }
    }

    @Test
    void severalServerThreadsServeClientsOnAsManyThreads() throws Exception {
        ExecutorService clients = Executors.newFixedThreadPool(THREADS);
        try {
            List<Callable<Integer>> work = new ArrayList<>();
            for (int t = 0; t < THREADS; t++) {
                final int seed = t;
                work.add(() -> {
                    try (Fixtures.Client client = new Fixtures.Client(server.port())) {
                        for (int i = 0; i < 200; i++) {
                            try (RfcParameter arguments = Fixtures.echoArguments(seed * 1000 + i);
                                    RfcParameter results = Fixtures.echoResults()) {
                                assertEquals(0, client.call("Z_ECHO", arguments, results, null));
                                assertEquals("text " + (seed * 1000 + i), results.getText("TEXT"));
                            }
                        }
                    }
                    return seed;
                });
            }
            for (Future<Integer> done : clients.invokeAll(work)) {
                done.get();
            }
        } finally {
            clients.shutdown();
        }
        assertEquals(THREADS * 200, echoCalls.get());
        assertTrue(server.failures().isEmpty(), () -> server.failures().toString());
    }

    private String[] roundTrip(RfcClient client, String text) throws JRfcJniException {
        String codePage = client.connection().codePage();
        try (FunctionCall call = client.function("Z_TEXT");
                Table lines = new Table(settings, Fixtures.LINE, Table.INTERNAL_TABLE)) {
            lines.codePage(codePage).create();
            lines.newRow().setText("LINE", text);
            call.setChar("TEXT", Fixtures.TEXT_FIELD, text).table("LINES", lines)
                    .expectChar("ECHO", Fixtures.TEXT_FIELD + 2).call();
            return new String[] {call.getText("ECHO"), lines.row(0).getText("LINE")};
        }
    }

    /** The same through the bridge's own classes, on a connection that names its code page. */
    private String[] roundTrip(Connection connection, String text) throws JRfcJniException {
        String codePage = connection.codePage();
        try (RfcParameter exporting = new RfcParameter(1).codePage(codePage);
                RfcParameter importing = new RfcParameter(1).codePage(codePage);
                Table lines = new Table(settings, Fixtures.LINE, Table.INTERNAL_TABLE);
                RfcTableParameter tables = new RfcTableParameter(1)) {
            lines.codePage(codePage).create();
            lines.newRow().setText("LINE", text);
            exporting.setChar("TEXT", Fixtures.TEXT_FIELD, text);
            importing.export("ECHO", RfcType.CHAR, Fixtures.TEXT_FIELD + 2);
            tables.add("LINES", lines);
            assertEquals(0, connection.callReceive("Z_TEXT", exporting, importing, tables));
            tables.updateTables();
            return new String[] {importing.getText("ECHO"), lines.row(0).getText("LINE")};
        }
    }

    /** Z_TEXT's caller and module see the same text, in the connection's code page. */
    @Test
    void textOutsideLatin1TravelsBothWaysInUtf8ByDefault() throws Exception {
        try (RfcClient client = RfcClient.open(RfcDestination.loopback("TEXT", server.port()))) {
            assertEquals(RfcText.UTF_8, client.connection().codePage());
            for (String text : List.of("en – dash", "漢字テキスト", "emoji 😀 here", "Grüße – 東京 🚀")) {
                String[] back = roundTrip(client, text);
                assertEquals("<" + text + ">", back[0], "parameter");
                assertEquals("[" + text + "]", back[1], "table field");
            }
        }
        assertTrue(server.failures().isEmpty(), () -> server.failures().toString());
    }

    @Test
    void latin1CarriesItsOwnCharactersAndRefusesOthersClearly() throws Exception {
        try (Connection connection = new Connection()) {
            connection.open("HOST=127.0.0.1 PORT=" + server.port() + " CODEPAGE=1100");
            assertEquals(RfcText.LATIN_1, connection.codePage());
            String[] back = roundTrip(connection, "Grüße");
            assertEquals("<Grüße>", back[0]);
            assertEquals("[Grüße]", back[1]);
            for (String text : List.of("en – dash", "漢字", "😀")) {
                JRfcJniException e = assertThrows(JRfcJniException.class,
                        () -> roundTrip(connection, text), text);
                assertEquals("IllegalArgument2", e.getKind());
                assertTrue(e.getMessage().contains("has no encoding in code page 1100"),
                        e.getMessage());
            }
        }
    }

    @Test
    void aValueWhoseBytesDoNotFitItsFieldIsRefusedNotCut() throws Exception {
        try (RfcParameter parameters = new RfcParameter(2);
                Table lines = new Table(settings, Fixtures.LINE, Table.INTERNAL_TABLE)) {
            // Five characters, but the emoji takes four bytes: seven in all.
            JRfcJniException e = assertThrows(JRfcJniException.class,
                    () -> parameters.setChar("SHORT", 6, "ab😀c"));
            assertTrue(e.getMessage().contains("7 bytes"), e.getMessage());
            parameters.setChar("EXACT", 6, "ab😀");
            assertEquals("ab😀", parameters.getText("EXACT"));

            lines.create();
            Table.Row row = lines.newRow();
            assertThrows(JRfcJniException.class, () -> row.setText("LINE", "–".repeat(14)));
            row.setText("LINE", "–".repeat(13));
            assertEquals("–".repeat(13), row.getText("LINE"));
        }
    }
}
