package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.RfcParameter;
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
        String url = Bookings.newPostgresSchema();
        Properties logon = PostgresFixture.logon();
        try (BookingServerProcess dying = new BookingServerProcess(url, logon, "hang", 0);
                BookingServerProcess other = new BookingServerProcess(url, logon, "serve", 0)) {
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
