package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import java.io.IOException;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.util.List;
import java.util.Properties;

/**
 * A server of the modules on a database store ("sqlite" or "postgres") whose table bookings
 * they write, a client pool, an outbox and a sender; closed in reverse order.
 */
final class UnitSetup implements AutoCloseable {
    // A thread for each connection the pool opens, as units sent at once use them all.
    private static final int SERVER_THREADS = 8;

    final String url;
    final Properties logon;
    final JdbcTransactionStore store;
    final RfcFunctionServer server;
    final RfcClientPool pool;
    final Outbox outbox;
    final UnitSender sender;

    UnitSetup(String kind, Path directory, FunctionModule... modules) throws Exception {
        if (kind.equals("sqlite")) {
            Path file = directory.resolve("server.db");
            url = "jdbc:sqlite:" + file;
            logon = new Properties();
            store = JdbcTransactionStore.sqlite(file);
        } else {
            url = PostgresFixture.newSchema();
            logon = PostgresFixture.logon();
            store = JdbcTransactionStore.postgres(url, logon);
        }
        try (Connection connection = connect()) {
            Bookings.createTable(connection);
        }
        RfcFunctionServer.Builder builder = RfcFunctionServer.builder();
        for (FunctionModule module : modules) {
            builder.module(module);
        }
        server = builder.threads(SERVER_THREADS).transactionStore(store).start();
        pool = new RfcClientPool(RfcDestination.loopback("UNITS", server.port()));
        outbox = SqliteOutbox.open(directory.resolve("outbox.db"));
        sender = new UnitSender(pool, outbox);
    }

    Connection connect() throws Exception {
        return DriverManager.getConnection(url, logon);
    }

    List<String> bookings() throws Exception {
        try (Connection connection = connect()) {
            return Bookings.read(connection);
        }
    }

    @Override
    public void close() throws IOException {
        sender.close();
        outbox.close();
        pool.close();
        server.close();
    }
}
