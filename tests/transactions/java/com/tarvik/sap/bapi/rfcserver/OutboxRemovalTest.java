package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.io.IOException;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A client that cannot forget a unit the server ran (it dies there, say) sends it again: the
 * server still knows the ID and answers it as done. A unit's removal need not be on disk when
 * its sender goes on: the server is told to forget the ID only once it is.
 */
class OutboxRemovalTest {
    @TempDir
    Path directory;

    /** An outbox whose first removal fails, as if the process died right there. */
    private static final class FailingFirstRemoval extends WrappedOutbox {
        private boolean failed;

        FailingFirstRemoval(Outbox outbox) {
            super(outbox);
        }

        @Override
        public void remove(String transactionId) throws IOException {
            if (!failed) {
                failed = true;
                throw new IOException("the client died before it forgot the unit");
            }
            outbox.remove(transactionId);
        }
    }

    /**
     * An outbox whose removals reach the disk only when the test lets them, and that counts
     * the lookups of single units.
     */
    private static final class HeldRemovals extends WrappedOutbox {
        private final List<CompletableFuture<Void>> held = new ArrayList<>();
        private final AtomicInteger lookups = new AtomicInteger();

        HeldRemovals(Outbox outbox) {
            super(outbox);
        }

        @Override
        public boolean holds(String transactionId) throws IOException {
            lookups.incrementAndGet();
            return outbox.holds(transactionId);
        }

        @Override
        public CompletableFuture<Void> forget(String transactionId) throws IOException {
            CompletableFuture<Void> onDisk = outbox.forget(transactionId);
            CompletableFuture<Void> let = new CompletableFuture<>();
            synchronized (held) {
                held.add(let);
            }
            return onDisk.thenCombine(let, (disk, test) -> null);
        }

        void letRemovalsReachTheDisk() {
            synchronized (held) {
                held.forEach(let -> let.complete(null));
                held.clear();
            }
        }
    }

    @Test
    void theServerKeepsAUnitsIdUntilItsRemovalIsOnDisk() throws Exception {
        Path database = directory.resolve("server.db");
        try (JdbcTransactionStore store = JdbcTransactionStore.sqlite(database);
                RfcFunctionServer server = RfcFunctionServer.builder()
                        .module(Bookings.module(false)).transactionStore(store).start();
                RfcClientPool pool = new RfcClientPool(
                        RfcDestination.loopback("REMOVAL", server.port()));
                SqliteOutbox file = SqliteOutbox.open(directory.resolve("outbox.db"));
                HeldRemovals outbox = new HeldRemovals(file);
                UnitSender sender = new UnitSender(pool, outbox)) {
            try (Connection connection = DriverManager.getConnection("jdbc:sqlite:" + database)) {
                Bookings.createTable(connection);
            }
            Unit unit = Unit.builder().call("Z_BOOK", c -> c.setChar("TEXT", 20, "ORDER"))
                    .build();
            String id = sender.send(unit);
            assertEquals(List.of(), sender.pending(), "forgotten at once");
            assertEquals(0, outbox.lookups.get(), "a unit just kept is not looked up");
            Thread.sleep(200);
            assertTrue(store.isCommitted(id), "the ID is kept while the removal is not on disk");

            // A crash now brings the unit back: it is sent again and answered as done.
            file.put(unit);
            assertEquals(List.of(), sender.flush());
            assertEquals(1, outbox.lookups.get(), "a unit read back is looked up");
            assertTrue(store.isCommitted(id));

            outbox.letRemovalsReachTheDisk();
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
            while (store.isCommitted(id) && System.nanoTime() < deadline) {
                Thread.sleep(10);
            }
            assertFalse(store.isCommitted(id), "the server forgets the ID once it is on disk");
            try (Connection connection = DriverManager.getConnection("jdbc:sqlite:" + database)) {
                assertEquals(List.of("ORDER"), Bookings.read(connection), "booked exactly once");
            }
        }
    }

    @Test
    void aUnitTheClientDidNotForgetRunsOnceWhenSentAgain() throws Exception {
        Path database = directory.resolve("server.db");
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Bookings.module(false))
                .transactionStore(JdbcTransactionStore.sqlite(database))
                .start();
                RfcClientPool pool = new RfcClientPool(
                        RfcDestination.loopback("REMOVAL", server.port()));
                Outbox outbox = new FailingFirstRemoval(
                        SqliteOutbox.open(directory.resolve("outbox.db")));
                UnitSender sender = new UnitSender(pool, outbox)) {
            try (Connection connection = DriverManager.getConnection("jdbc:sqlite:" + database)) {
                Bookings.createTable(connection);
            }
            assertThrows(IOException.class, () -> sender.send(Unit.builder()
                    .call("Z_BOOK", c -> c.setChar("TEXT", 20, "ORDER")).build()));
            assertEquals(1, sender.pending().size(), "the unit stays pending");

            assertEquals(List.of(), sender.flush());
            try (Connection connection = DriverManager.getConnection("jdbc:sqlite:" + database)) {
                assertEquals(List.of("ORDER"), Bookings.read(connection), "booked exactly once");
            }
        }
    }
}
