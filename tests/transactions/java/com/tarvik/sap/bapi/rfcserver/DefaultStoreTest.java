package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A server that names no store keeps its transactions in the SQLite database in its working
 * directory, where queued units and work through the call's transaction run.
 */
class DefaultStoreTest {
    private static final List<Path> FILES = List.of(JdbcTransactionStore.DEFAULT_DATABASE,
            Path.of(JdbcTransactionStore.DEFAULT_DATABASE + "-wal"),
            Path.of(JdbcTransactionStore.DEFAULT_DATABASE + "-shm"));

    @TempDir
    Path directory;

    @BeforeEach
    @AfterEach
    void removeTheDatabase() throws Exception {
        for (Path file : FILES) {
            Files.deleteIfExists(file);
        }
    }

    @Test
    void theDefaultStoreIsTheSqliteDatabaseInTheWorkingDirectory() throws Exception {
        String url = "jdbc:sqlite:" + JdbcTransactionStore.DEFAULT_DATABASE.toAbsolutePath();
        try (Connection connection = DriverManager.getConnection(url)) {
            Bookings.createTable(connection);
        }
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Bookings.module(false))
                .start();
                RfcClientPool pool = new RfcClientPool(
                        RfcDestination.loopback("DEFAULT", server.port()));
                Outbox outbox = SqliteOutbox.open(directory.resolve("outbox.db"));
                UnitSender sender = new UnitSender(pool, outbox)) {
            sender.send(Unit.builder().queue("ORDER-1")
                    .call("Z_BOOK", c -> c.setChar("TEXT", 20, "ORDER")).build());
        }
        try (Connection connection = DriverManager.getConnection(url)) {
            assertEquals(List.of("ORDER"), Bookings.read(connection));
        }
    }
}
