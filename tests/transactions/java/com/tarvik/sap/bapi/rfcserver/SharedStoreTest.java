package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.RfcParameter;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.sql.Connection;
import java.sql.DriverManager;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * Two server processes on one PostgreSQL store: a transaction whose first server dies after
 * the module's write and before the commit, sent again to the other server, is done once.
 */
class SharedStoreTest {
    /** A BookingServer process; its output up to the line looked for is kept. */
    private static final class ServerProcess implements AutoCloseable {
        final Process process;
        final BufferedReader lines;

        ServerProcess(String url, Properties logon, String mode) throws IOException {
            process = new ProcessBuilder(System.getProperty("test.java", "java"), "-Xcheck:jni",
                    "-Djava.library.path=" + System.getProperty("test.librarypath"),
                    "-cp", System.getProperty("test.classpath"), BookingServer.class.getName(),
                    url, logon.getProperty("user"), logon.getProperty("password"), mode)
                    .redirectErrorStream(true)
                    .start();
            lines = new BufferedReader(
                    new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
        }

        /** Reads output up to the line that starts with {@code prefix}; its rest. */
        String await(String prefix) throws IOException {
            StringBuilder output = new StringBuilder();
            for (String line; (line = lines.readLine()) != null;) {
                if (line.startsWith(prefix)) {
                    return line.substring(prefix.length()).trim();
                }
                output.append(line).append('\n');
            }
            throw new IOException("the server ended before " + prefix + ":\n" + output);
        }

        int port() throws IOException {
            return Integer.parseInt(await("PORT "));
        }

        @Override
        public void close() {
            process.destroyForcibly();
            try {
                process.waitFor(30, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    private static int book(int port, String tid) {
        try (Fixtures.Client client = new Fixtures.Client(port);
                RfcParameter arguments = new RfcParameter(1)) {
            arguments.setChar("TEXT", 20, "ORDER");
            return ClientHooks.indirectCall(client.handle, "Z_BOOK", arguments.handle(), 0, tid);
        } catch (Exception e) {
            throw new IllegalStateException(e);
        }
    }

    private static List<String> bookings(String url, Properties logon) throws Exception {
        try (Connection connection = DriverManager.getConnection(url, logon)) {
            return Bookings.read(connection);
        }
    }

    @Test
    void aTransactionWhoseServerDiedBeforeItsCommitRunsOnceOnTheOther() throws Exception {
        String url = PostgresFixture.newSchema();
        Properties logon = PostgresFixture.logon();
        try (Connection connection = DriverManager.getConnection(url, logon)) {
            Bookings.createTable(connection);
        }
        try (ServerProcess dying = new ServerProcess(url, logon, "hang");
                ServerProcess other = new ServerProcess(url, logon, "serve")) {
            int dyingPort = dying.port();
            int otherPort = other.port();
            String tid;
            try (Fixtures.Client client = new Fixtures.Client(otherPort)) {
                tid = ClientHooks.createTransactionId(client.handle);
            }
            CompletableFuture<Integer> lost =
                    CompletableFuture.supplyAsync(() -> book(dyingPort, tid));
            assertEquals("ORDER", dying.await("BOOKED "), "the first server booked, uncommitted");

            // Sent again to the other server while the first still holds the ID: it waits.
            CompletableFuture<Integer> resent =
                    CompletableFuture.supplyAsync(() -> book(otherPort, tid));
            Thread.sleep(300);
            assertTrue(!resent.isDone(), "the resend waits for the first run");
            dying.process.destroyForcibly();
            assertEquals(0, resent.get(60, TimeUnit.SECONDS), "the resend runs and commits");
            assertTrue(lost.get(60, TimeUnit.SECONDS) != 0, "the dying server never answered OK");

            assertEquals(0, book(otherPort, tid), "a further resend is answered as done");
            assertEquals(List.of("ORDER"), bookings(url, logon), "booked exactly once");
        }
    }
}
