package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.Table;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.api.io.TempDir;

/** A Java client in this JVM calls the Java server of another JVM, which may be killed. */
@Timeout(value = 10, unit = TimeUnit.MINUTES)
class TwoProcessTest {
    @TempDir
    Path directory;

    /** The server process, under -Xcheck:jni, with its output kept for the JNI check. */
    private final class ServerProcess implements AutoCloseable {
        final Process process;
        final int port;
        final StringBuilder output = new StringBuilder();
        final Thread pump;

        ServerProcess() throws IOException {
            process = new ProcessBuilder(System.getProperty("test.java", "java"), "-Xcheck:jni",
                    "-Djava.library.path=" + System.getProperty("test.librarypath"),
                    "-cp", System.getProperty("test.classpath"),
                    ServerMain.class.getName(), directory.resolve("transactions.log").toString(),
                    effects().toString())
                    .redirectErrorStream(true)
                    .start();
            BufferedReader lines = new BufferedReader(
                    new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            int found = -1;
            for (String line; found < 0 && (line = lines.readLine()) != null;) {
                output.append(line).append('\n');
                if (line.startsWith("PORT ")) {
                    found = Integer.parseInt(line.substring(5).trim());
                }
            }
            if (found < 0) {
                throw new IOException("the server process did not start:\n" + output);
            }
            port = found;
            pump = new Thread(() -> {
                try {
                    for (String line; (line = lines.readLine()) != null;) {
                        synchronized (output) {
                            output.append(line).append('\n');
                        }
                    }
                } catch (IOException e) {
                    // The process is gone.
                }
            });
            pump.start();
        }

        void kill() throws InterruptedException {
            process.destroyForcibly();
            process.waitFor();
        }

        @Override
        public void close() throws IOException {
            try {
                if (process.isAlive()) {
                    process.getOutputStream().close();
                    if (!process.waitFor(2, TimeUnit.MINUTES)) {
                        process.destroyForcibly();
                    }
                }
                pump.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new IOException("interrupted while stopping the server process", e);
            }
            String text;
            synchronized (output) {
                text = output.toString();
            }
            assertFalse(text.contains("WARNING in native method") || text.contains("FATAL ERROR")
                    || text.contains("JNI local refs"), text);
        }
    }

    private Path effects() {
        return directory.resolve("effects");
    }

    private List<String> effectLines() throws IOException {
        return Files.exists(effects()) ? Files.readAllLines(effects()) : List.of();
    }

    @Test
    void aClientCallsAServerInAnotherProcess() throws Exception {
        try (ServerProcess server = new ServerProcess();
                JniSettings settings = new JniSettings();
                Fixtures.Client client = new Fixtures.Client(server.port);
                RfcParameter arguments = Fixtures.echoArguments(42);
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
            List<byte[]> received = Fixtures.rowBytes(rows);
            assertEquals(sent.size(), received.size());
            for (int i = 0; i < sent.size(); i++) {
                assertArrayEquals(sent.get(i), received.get(i), "row " + i);
            }
        }
    }

    @Test
    void theServerKilledMidCallGivesTheClientALostConnection() throws Exception {
        try (ServerProcess server = new ServerProcess();
                Fixtures.Client client = new Fixtures.Client(server.port)) {
            CompletableFuture<Integer> call = CompletableFuture.supplyAsync(
                    () -> client.call("Z_SLOW", null, null, null));
            while (!effectLines().contains("slow")) {
                Thread.sleep(10);
            }
            server.kill();
            int code = call.get(5, TimeUnit.MINUTES);
            assertTrue(code == 3 || code == 6, "return code " + code);
        }
    }

    @Test
    void aTransactionResentAfterACrashAndRestartIsNotExecutedAgain() throws Exception {
        String tid;
        try (ServerProcess server = new ServerProcess();
                Fixtures.Client client = new Fixtures.Client(server.port)) {
            tid = ClientHooks.createTransactionId(client.handle);
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_RECORD", 0, 0, tid));
            assertEquals(List.of("record"), effectLines());
            server.kill();
        }
        try (ServerProcess server = new ServerProcess();
                Fixtures.Client client = new Fixtures.Client(server.port)) {
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_RECORD", 0, 0, tid));
            assertEquals(List.of("record"), effectLines(), "executed once");
            assertEquals(0, ClientHooks.confirm(client.handle, tid));

            String next = ClientHooks.createTransactionId(client.handle);
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_RECORD", 0, 0, next));
            assertEquals(List.of("record", "record"), effectLines());
        }
    }
}
