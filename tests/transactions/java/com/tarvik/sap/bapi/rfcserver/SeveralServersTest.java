package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcConnectionLostException;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.time.Duration;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * One destination of two server processes on one PostgreSQL store: leases spread over both,
 * a unit whose first server died after its commit is done once when resent to the other, and
 * a server that comes back takes its share again.
 */
class SeveralServersTest {
    private static final Duration RETRY_DOWN = Duration.ofMillis(200);

    @TempDir
    Path directory;

    private static RfcDestination destination(int... ports) {
        // Every idle connection is checked before it is lent, so that a dead server shows.
        RfcDestination.Builder builder = RfcDestination.builder("SHARED").retryDown(RETRY_DOWN)
                .checkAfterIdle(Duration.ZERO).poolSize(4);
        for (int port : ports) {
            builder.address("127.0.0.1", port);
        }
        return builder.build();
    }

    // How many leases each server holds when `count` are taken at once.
    private static List<Integer> spread(RfcClientPool pool, int count) throws Exception {
        RfcClientPool.Lease[] leases = new RfcClientPool.Lease[count];
        try {
            for (int i = 0; i < count; i++) {
                leases[i] = pool.acquire();
            }
            return pool.servers().stream().map(RfcClientPool.ServerState::inUse).toList();
        } finally {
            for (RfcClientPool.Lease lease : leases) {
                if (lease != null) {
                    lease.close();
                }
            }
        }
    }

    @Test
    void aUnitResentToTheOtherServerAfterTheFirstCommittedRunsOnce() throws Exception {
        String url = Bookings.newPostgresSchema();
        Properties logon = PostgresFixture.logon();
        try (BookingServerProcess halting =
                        new BookingServerProcess(url, logon, "halt-after-commit", 0);
                BookingServerProcess other = new BookingServerProcess(url, logon, "serve", 0);
                RfcClientPool pool = new RfcClientPool(destination(halting.port(), other.port()));
                Outbox outbox = SqliteOutbox.open(directory.resolve("outbox.db"));
                UnitSender sender = new UnitSender(pool, outbox)) {
            // The first lease goes to the first server: the one that dies after committing.
            Unit unit = Unit.builder().call("Z_BOOK", c -> c.setChar("TEXT", 20, "ORDER")).build();
            assertThrows(RfcConnectionLostException.class, () -> sender.send(unit));
            assertEquals(3, halting.process.waitFor(60, TimeUnit.SECONDS) ? halting.process
                    .exitValue() : -1, "the first server died right after its commit");
            assertEquals(1, sender.pending().size(), "the unit stays pending");

            assertEquals(List.of(), sender.flush(), "the resend is answered by the other server");
            assertEquals(List.of(), sender.pending());
            try (Connection connection = DriverManager.getConnection(url, logon)) {
                assertEquals(List.of("ORDER"), Bookings.read(connection), "booked exactly once");
            }
        }
    }

    @Test
    void leasesSpreadFailOverAndComeBack() throws Exception {
        String url = Bookings.newPostgresSchema();
        Properties logon = PostgresFixture.logon();
        try (BookingServerProcess second = new BookingServerProcess(url, logon, "serve", 0)) {
            int firstPort;
            try (BookingServerProcess first = new BookingServerProcess(url, logon, "serve", 0)) {
                firstPort = first.port();
                try (RfcClientPool pool = new RfcClientPool(destination(firstPort, second.port()))) {
                    assertEquals(List.of(2, 2), spread(pool, 4), "four leases, two on each");
                    first.process.destroyForcibly().waitFor(60, TimeUnit.SECONDS);

                    // A server serves as many connections at once as it has threads: two.
                    assertEquals(List.of(0, 2), spread(pool, 2), "the live server takes all");
                    try (BookingServerProcess back =
                            new BookingServerProcess(url, logon, "serve", firstPort)) {
                        assertEquals(firstPort, back.port());
                        Thread.sleep(RETRY_DOWN.toMillis() * 2);
                        assertEquals(List.of(2, 2), spread(pool, 4), "the server is back");
                    }
                }
            }
        }
    }
}
