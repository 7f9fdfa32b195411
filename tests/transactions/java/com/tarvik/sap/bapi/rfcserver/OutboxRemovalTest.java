package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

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
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A client that cannot forget a unit the server ran (it dies there, say) sends it again: the
 * server still knows the ID and answers it as done.
 */
class OutboxRemovalTest {
    @TempDir
    Path directory;

    /** An outbox whose first removal fails, as if the process died right there. */
    private static final class FailingFirstRemoval implements Outbox {
        private final Outbox outbox;
        private boolean failed;

        FailingFirstRemoval(Outbox outbox) {
            this.outbox = outbox;
        }

        @Override
        public Unit put(Unit unit) throws IOException {
            return outbox.put(unit);
        }

        @Override
        public List<Unit> pending() throws IOException {
            return outbox.pending();
        }

        @Override
        public void remove(String transactionId) throws IOException {
            if (!failed) {
                failed = true;
                throw new IOException("the client died before it forgot the unit");
            }
            outbox.remove(transactionId);
        }

        @Override
        public void close() throws IOException {
            outbox.close();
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
