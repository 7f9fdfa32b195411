package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Proxy;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Statement;
import java.time.Duration;
import java.util.ArrayDeque;
import java.util.Deque;
import java.util.Properties;
import java.util.Set;

/**
 * A {@link TransactionStore} in a database reached through JDBC: the table
 * {@code rfc_transactions} holds one row per committed, unconfirmed transaction ID. A run of a
 * transaction ({@link #begin}) inserts its ID inside a database transaction that the module's
 * own work joins through {@link ServerCall#transaction()}; the row and the work commit
 * together, so a crash at any instant leaves the transaction either done and recorded or not
 * done at all.
 *
 * <ul>
 * <li>{@link #sqlite(Path)}: an embedded database file for one server process (the
 *     {@code sqlite-jdbc} driver on the class path). Transactions that run at the same time
 *     take turns at the database's single write lock.
 * <li>{@link #postgres(String, Properties)}: a PostgreSQL database that several server
 *     processes, on one machine or several, share (the {@code postgresql} JDBC driver on the
 *     class path). A transaction sent again to another process while its first run goes on
 *     waits for that run's row, and is then answered as done or runs.
 * </ul>
 *
 * <p>A run waits at most {@link #LOCK_WAIT} for another run's lock; then the caller is told
 * that the server cannot tell whether the transaction ran, and sends it again later.
 */
public final class JdbcTransactionStore implements TransactionStore {
    /** The longest wait for a lock another run holds. */
    public static final Duration LOCK_WAIT = Duration.ofSeconds(30);
    /** The longest transaction ID the table takes. */
    public static final int MAX_ID_LENGTH = 64;

    private static final String CREATE_TABLE = "CREATE TABLE IF NOT EXISTS rfc_transactions "
            + "(id VARCHAR(" + MAX_ID_LENGTH + ") PRIMARY KEY)";
    private static final String INSERT =
            "INSERT INTO rfc_transactions (id) VALUES (?) ON CONFLICT DO NOTHING";
    private static final String SELECT = "SELECT 1 FROM rfc_transactions WHERE id = ?";
    private static final String DELETE = "DELETE FROM rfc_transactions WHERE id = ?";

    /** What a module may not do to the connection it is lent: the run ends it. */
    private static final Set<String> RESERVED_TO_THE_SERVER =
            Set.of("commit", "rollback", "close", "setAutoCommit", "abort");

    private final String url;
    private final Properties properties;
    private final String sessionSetup;
    private final Deque<Connection> idle = new ArrayDeque<>();
    private boolean closed;

    private JdbcTransactionStore(String url, Properties properties, String sessionSetup)
            throws IOException {
        this.url = url;
        this.properties = properties;
        this.sessionSetup = sessionSetup;
        Connection connection = take();
        try {
            try (Statement statement = connection.createStatement()) {
                statement.execute(CREATE_TABLE);
            }
            connection.commit();
        } catch (SQLException e) {
            discard(connection);
            throw failure("cannot make the table rfc_transactions", e);
        }
        give(connection);
    }

    /**
     * The embedded store: the SQLite database {@code file}, made if missing, written ahead and
     * forced to disk at every commit.
     */
    public static JdbcTransactionStore sqlite(Path file) throws IOException {
        Properties properties = new Properties();
        properties.setProperty("journal_mode", "WAL");
        properties.setProperty("synchronous", "FULL");
        properties.setProperty("busy_timeout", Long.toString(LOCK_WAIT.toMillis()));
        return new JdbcTransactionStore("jdbc:sqlite:" + file.toAbsolutePath(), properties, null);
    }

    /**
     * The shared store: the PostgreSQL database at {@code url}
     * ({@code jdbc:postgresql://host:port/database}), logged on to with {@code properties}
     * ({@code user}, {@code password}, {@code ssl}, ...). The table is made if missing.
     */
    public static JdbcTransactionStore postgres(String url, Properties properties)
            throws IOException {
        return new JdbcTransactionStore(url, (Properties) properties.clone(),
                "SET lock_timeout = " + LOCK_WAIT.toMillis());
    }

    @Override
    public boolean isCommitted(String transactionId) throws IOException {
        return execute(SELECT, transactionId, "look up") < 0;
    }

    @Override
    public void committed(String transactionId) throws IOException {
        execute(INSERT, transactionId, "record");
    }

    @Override
    public void confirmed(String transactionId) throws IOException {
        execute(DELETE, transactionId, "forget");
    }

    @Override
    public Run begin(String transactionId) throws IOException {
        checkId(transactionId);
        Connection connection = take();
        try {
            if (insert(connection, transactionId) == 0) {
                connection.rollback();
                give(connection);
                return null;
            }
        } catch (SQLException e) {
            discard(connection);
            throw failure("cannot start transaction " + transactionId, e);
        }
        return new JdbcRun(transactionId, connection);
    }

    @Override
    public void close() throws IOException {
        synchronized (idle) {
            closed = true;
            while (!idle.isEmpty()) {
                discard(idle.pop());
            }
        }
    }

    /**
     * Runs one statement on {@code transactionId} in a transaction of its own: the rows it
     * changed, or -1 for a query that found a row.
     */
    private int execute(String sql, String transactionId, String what) throws IOException {
        checkId(transactionId);
        Connection connection = take();
        try {
            int count;
            try (PreparedStatement statement = connection.prepareStatement(sql)) {
                statement.setString(1, transactionId);
                if (statement.execute()) {
                    count = statement.getResultSet().next() ? -1 : 0;
                } else {
                    count = statement.getUpdateCount();
                }
            }
            connection.commit();
            give(connection);
            return count;
        } catch (SQLException e) {
            discard(connection);
            throw failure("cannot " + what + " transaction " + transactionId, e);
        }
    }

    private static int insert(Connection connection, String transactionId) throws SQLException {
        try (PreparedStatement statement = connection.prepareStatement(INSERT)) {
            statement.setString(1, transactionId);
            return statement.executeUpdate();
        }
    }

    private static void checkId(String transactionId) {
        if (transactionId == null || transactionId.isEmpty()
                || transactionId.length() > MAX_ID_LENGTH) {
            throw new IllegalArgumentException(
                    "a transaction ID has 1 to " + MAX_ID_LENGTH + " characters");
        }
    }

    // An idle connection, or a new one; each is in a transaction until it commits.
    private Connection take() throws IOException {
        synchronized (idle) {
            if (closed) {
                throw new IOException("the transaction store is closed");
            }
            if (!idle.isEmpty()) {
                return idle.pop();
            }
        }
        try {
            Connection connection = DriverManager.getConnection(url, properties);
            try {
                connection.setAutoCommit(false);
                if (sessionSetup != null) {
                    try (Statement statement = connection.createStatement()) {
                        statement.execute(sessionSetup);
                    }
                    connection.commit();
                }
            } catch (SQLException e) {
                discard(connection);
                throw e;
            }
            return connection;
        } catch (SQLException e) {
            throw failure("cannot connect to the transaction store " + url, e);
        }
    }

    private void give(Connection connection) {
        synchronized (idle) {
            if (!closed) {
                idle.push(connection);
                return;
            }
        }
        discard(connection);
    }

    // A connection whose state is unknown after an error is closed rather than used again.
    private static void discard(Connection connection) {
        try {
            connection.close();
        } catch (SQLException ignored) {
            // Closing is all that was left to do with it.
        }
    }

    private static IOException failure(String what, SQLException e) {
        return new IOException(what + ": " + e.getMessage(), e);
    }

    /** One run: the database transaction that holds the ID's row and the module's work. */
    private final class JdbcRun implements Run {
        private final String transactionId;
        private Connection connection;
        private Connection lent;

        JdbcRun(String transactionId, Connection connection) {
            this.transactionId = transactionId;
            this.connection = connection;
        }

        @Override
        public Connection connection() {
            if (connection == null) {
                throw new IllegalStateException("transaction " + transactionId + " has ended");
            }
            if (lent == null) {
                lent = lend(connection);
            }
            return lent;
        }

        @Override
        public void commit() throws IOException {
            end(true);
        }

        @Override
        public void rollback() throws IOException {
            end(false);
        }

        private void end(boolean commit) throws IOException {
            Connection ending = connection;
            if (ending == null) {
                return;
            }
            connection = null;
            try {
                if (commit) {
                    ending.commit();
                } else {
                    ending.rollback();
                }
            } catch (SQLException e) {
                discard(ending);
                throw failure("cannot " + (commit ? "commit" : "roll back") + " transaction "
                        + transactionId, e);
            }
            give(ending);
        }
    }

    // The connection as a module sees it: everything but ending the transaction or the connection.
    private static Connection lend(Connection connection) {
        return (Connection) Proxy.newProxyInstance(Connection.class.getClassLoader(),
                new Class<?>[] {Connection.class}, (proxy, method, arguments) -> {
                    // A rollback to a savepoint stays the module's own.
                    boolean toSavepoint = method.getName().equals("rollback") && arguments != null;
                    if (RESERVED_TO_THE_SERVER.contains(method.getName()) && !toSavepoint) {
                        throw new SQLException("the server ends this transaction when the module"
                                + " returns (" + method.getName() + " is not for modules);"
                                + " throw an exception to roll it back");
                    }
                    try {
                        return method.invoke(connection, arguments);
                    } catch (InvocationTargetException e) {
                        throw e.getCause();
                    }
                });
    }
}
