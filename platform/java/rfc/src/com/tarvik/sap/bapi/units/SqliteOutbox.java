package com.tarvik.sap.bapi.units;

import java.io.IOException;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.Properties;

/**
 * The embedded {@link Outbox}: an SQLite database file (the {@code sqlite-jdbc} driver on the
 * class path), written ahead and forced to disk at every commit. The table
 * {@code rfc_outbox} holds each pending unit's compact form, numbered in the order kept. A
 * record that does not read back as an intact unit is left where it is, logged, and not sent.
 */
public final class SqliteOutbox implements Outbox {
    private static final System.Logger LOG = System.getLogger(SqliteOutbox.class.getName());

    private final Path file;
    private final Connection connection;

    private SqliteOutbox(Path file, Connection connection) {
        this.file = file;
        this.connection = connection;
    }

    /** Opens (or makes) the outbox in {@code file}. */
    public static SqliteOutbox open(Path file) throws IOException {
        Properties properties = new Properties();
        properties.setProperty("journal_mode", "WAL");
        properties.setProperty("synchronous", "FULL");
        properties.setProperty("busy_timeout", "30000");
        Path absolute = file.toAbsolutePath();
        try {
            Connection connection =
                    DriverManager.getConnection("jdbc:sqlite:" + absolute, properties);
            try (Statement statement = connection.createStatement()) {
                statement.execute("CREATE TABLE IF NOT EXISTS rfc_outbox (sequence INTEGER"
                        + " PRIMARY KEY AUTOINCREMENT, transaction_id TEXT NOT NULL UNIQUE,"
                        + " unit BLOB NOT NULL)");
            } catch (SQLException e) {
                connection.close();
                throw e;
            }
            return new SqliteOutbox(absolute, connection);
        } catch (SQLException e) {
            throw failure("cannot open the outbox " + absolute, e);
        }
    }

    @Override
    public synchronized Unit put(Unit unit) throws IOException {
        try (PreparedStatement insert = connection.prepareStatement(
                "INSERT INTO rfc_outbox (transaction_id, unit) VALUES (?, ?)"
                        + " ON CONFLICT DO NOTHING RETURNING sequence")) {
            insert.setString(1, unit.transactionId());
            insert.setBytes(2, unit.encode());
            try (ResultSet inserted = insert.executeQuery()) {
                if (!inserted.next()) {
                    throw new IllegalArgumentException("a unit with transaction ID "
                            + unit.transactionId() + " is pending already in " + file);
                }
                return unit.withSequence(inserted.getLong(1));
            }
        } catch (SQLException e) {
            throw failure("cannot keep unit " + unit.transactionId() + " in " + file, e);
        }
    }

    @Override
    public synchronized List<Unit> pending() throws IOException {
        List<Unit> units = new ArrayList<>();
        try (Statement statement = connection.createStatement();
                ResultSet rows = statement.executeQuery(
                        "SELECT sequence, transaction_id, unit FROM rfc_outbox ORDER BY sequence")) {
            while (rows.next()) {
                try {
                    units.add(Unit.decode(rows.getBytes(3)).withSequence(rows.getLong(1)));
                } catch (IllegalArgumentException e) {
                    LOG.log(System.Logger.Level.ERROR, "unit " + rows.getString(2) + " in " + file
                            + " is damaged and is not sent: " + e.getMessage());
                }
            }
        } catch (SQLException e) {
            throw failure("cannot read the outbox " + file, e);
        }
        return units;
    }

    @Override
    public synchronized void remove(String transactionId) throws IOException {
        try (PreparedStatement delete = connection.prepareStatement(
                "DELETE FROM rfc_outbox WHERE transaction_id = ?")) {
            delete.setString(1, transactionId);
            delete.executeUpdate();
        } catch (SQLException e) {
            throw failure("cannot remove unit " + transactionId + " from " + file, e);
        }
    }

    @Override
    public synchronized void close() throws IOException {
        try {
            connection.close();
        } catch (SQLException e) {
            throw failure("cannot close the outbox " + file, e);
        }
    }

    private static IOException failure(String what, SQLException e) {
        return new IOException(what + ": " + e.getMessage(), e);
    }
}
