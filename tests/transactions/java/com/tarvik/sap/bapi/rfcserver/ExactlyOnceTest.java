package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.RfcParameter;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.util.List;
import java.util.Properties;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * A module that writes through {@link ServerCall#transaction()} has its work and its
 * transaction ID commit together: a resend finds both, a failure leaves neither.
 */
class ExactlyOnceTest {
    @TempDir
    Path directory;

    /** A store's database, as the server and the test reach it. */
    private record Database(String url, Properties logon) {
        Connection connect() throws Exception {
            return DriverManager.getConnection(url, logon);
        }
    }

    private Database database(String kind) throws Exception {
        return kind.equals("sqlite")
                ? new Database("jdbc:sqlite:" + directory.resolve("server.db"), new Properties())
                : new Database(PostgresFixture.newSchema(), PostgresFixture.logon());
    }

    private static TransactionStore store(String kind, Database database) throws Exception {
        if (kind.equals("sqlite")) {
            return JdbcTransactionStore.sqlite(
                    Path.of(database.url().substring("jdbc:sqlite:".length())));
        }
        return JdbcTransactionStore.postgres(database.url(), database.logon());
    }

    private static List<String> bookings(Database database) throws Exception {
        try (Connection connection = database.connect()) {
            return Bookings.read(connection);
        }
    }

    private static int send(Fixtures.Client client, String text, String tid) throws Exception {
        try (RfcParameter arguments = new RfcParameter(1)) {
            arguments.setChar("TEXT", 20, text);
            return tid == null ? client.call("Z_BOOK", arguments, null, null)
                    : ClientHooks.indirectCall(client.handle, "Z_BOOK", arguments.handle(), 0, tid);
        }
    }

    @ParameterizedTest
    @ValueSource(strings = {"sqlite", "postgres"})
    void theWorkCommitsWithTheIdAndAFailedRunLeavesNeither(String kind) throws Exception {
        Database database = database(kind);
        try (Connection connection = database.connect()) {
            Bookings.createTable(connection);
        }
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Bookings.module(false))
                .transactionStore(store(kind, database))
                .start();
                Fixtures.Client client = new Fixtures.Client(server.port())) {
            String failing = ClientHooks.createTransactionId(client.handle);
            assertEquals(2, send(client, "FAIL", failing));
            assertEquals("REFUSED", ClientHooks.lastErrorKey());
            assertEquals(List.of(), bookings(database), "the failed run's work is rolled back");

            // The ID stayed free: sent again, the transaction runs, once however often it comes.
            for (int i = 0; i < 3; i++) {
                assertEquals(0, send(client, "PAID", failing));
            }
            assertEquals(List.of("PAID"), bookings(database));
            assertEquals(0, ClientHooks.confirm(client.handle, failing));

            // A call that is not transactional has no database transaction to lend.
            assertEquals(2, send(client, "PLAIN", null));
            assertEquals(RfcFunctionServer.SYSTEM_FAILURE, ClientHooks.lastErrorKey());
            assertTrue(server.failures().stream().anyMatch(
                    e -> e instanceof IllegalStateException), server.failures().toString());
            assertEquals(List.of("PAID"), bookings(database));
        }
    }
}
