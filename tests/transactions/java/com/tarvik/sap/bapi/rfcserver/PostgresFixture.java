package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Objects;
import java.util.Properties;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The PostgreSQL the test run started (tests/support/postgres_fixture.sh, a CTest fixture):
 * its address and generated password, a schema of its own for each store a test opens, and a
 * crash on demand.
 */
final class PostgresFixture {
    private static final AtomicInteger SCHEMAS = new AtomicInteger();

    private PostgresFixture() {
    }

    private static Path state() {
        return Path.of(Objects.requireNonNull(System.getProperty("test.postgres"),
                "-Dtest.postgres names the folder of the test run's PostgreSQL"));
    }

    private static String read(String name) throws IOException {
        return Files.readString(state().resolve(name)).trim();
    }

    /** The user and password to log on with. */
    static Properties logon() throws IOException {
        Properties properties = new Properties();
        properties.setProperty("user", read("user"));
        properties.setProperty("password", read("password"));
        return properties;
    }

    /** The URL of a new, empty schema, so that tests do not see each other's tables. */
    static String newSchema() throws IOException, SQLException {
        String schema = "test_" + ProcessHandle.current().pid() + "_" + SCHEMAS.incrementAndGet();
        try (Connection connection = DriverManager.getConnection(read("url"), logon());
                Statement statement = connection.createStatement()) {
            statement.execute("CREATE SCHEMA " + schema);
        }
        return read("url") + "?currentSchema=" + schema;
    }

    /** Stops the server as a power cut would and starts it again on the same data. */
    static void crash() throws IOException, InterruptedException {
        Process process = new ProcessBuilder(System.getProperty("test.postgres.fixture"), "crash",
                state().toString()).inheritIO().start();
        if (!process.waitFor(120, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            throw new IOException("PostgreSQL did not restart within two minutes");
        }
        if (process.exitValue() != 0) {
            throw new IOException("PostgreSQL did not restart: " + process.exitValue());
        }
    }
}
