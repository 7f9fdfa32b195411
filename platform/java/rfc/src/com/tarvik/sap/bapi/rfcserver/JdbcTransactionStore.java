package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.units.WriteAheadLog;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Proxy;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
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
 *     take turns at one connection, each in a savepoint of its own; the transactions of
 *     threads that come one after another are committed together, with one forced write, and
 *     each run's commit returns once that write is done.
 * <li>{@link #postgres(String, Properties)}: a PostgreSQL database that several server
 *     processes, on one machine or several, share (the {@code postgresql} JDBC driver on the
 *     class path). A transaction sent again to another process while its first run goes on
 *     waits for that run's row, and is then answered as done or runs. Each run has a
 *     connection of its own; PostgreSQL writes the log of commits that wait at once with one
 *     forced write.
 * </ul>
 *
 * <p>A run's commit is on disk when {@link Run#commit()} returns. That the caller confirmed a
 * transaction ({@link #confirmed}) is written without waiting for the disk (SQLite: first
 * thing in the next transaction): a crash may bring the ID back, which only keeps a resend
 * answered as done.
 *
 * <p>A run waits at most {@link #LOCK_WAIT} for another run's lock; then the caller is told
 * that the server cannot tell whether the transaction ran, and sends it again later.
 */
public final class JdbcTransactionStore implements TransactionStore {
    /** The longest wait for a lock another run holds. */
    public static final Duration LOCK_WAIT = Duration.ofSeconds(30);
    /** The longest transaction ID the table takes. */
    public static final int MAX_ID_LENGTH = 64;

    /** The database of the default store, in the working directory. */
    public static final Path DEFAULT_DATABASE = Path.of("rfcserver-transactions.db");

    private static final Path FALLBACK_FILE = Path.of("rfcserver-transactions.log");
    private static final String SQLITE_DRIVER = "org.sqlite.JDBC";
    private static final System.Logger LOG =
            System.getLogger(JdbcTransactionStore.class.getName());

    /** The longest reason a stopped queue keeps. */
    public static final int MAX_REASON_LENGTH = 512;

    private static final String CREATE_TRANSACTIONS = "CREATE TABLE IF NOT EXISTS"
            + " rfc_transactions (id VARCHAR(" + MAX_ID_LENGTH + ") PRIMARY KEY)";
    // Per queue: the sequence of the last unit done, and of the unit that stopped it.
    private static final String CREATE_QUEUES = "CREATE TABLE IF NOT EXISTS rfc_queues"
            + " (name VARCHAR(64) PRIMARY KEY, done BIGINT NOT NULL, stopped BIGINT,"
            + " reason VARCHAR(" + MAX_REASON_LENGTH + "))";
    private static final int TABLE_ATTEMPTS = 3;
    private static final String INSERT_QUEUE =
            "INSERT INTO rfc_queues (name, done) VALUES (?, 0) ON CONFLICT DO NOTHING";
    private static final String INSERT =
            "INSERT INTO rfc_transactions (id) VALUES (?) ON CONFLICT DO NOTHING";
    private static final String SELECT = "SELECT 1 FROM rfc_transactions WHERE id = ?";
    private static final String DELETE = "DELETE FROM rfc_transactions WHERE id = ?";

    /** What a module may not do to the connection it is lent: the run ends it. */
    private static final Set<String> RESERVED_TO_THE_SERVER =
            Set.of("commit", "rollback", "close", "setAutoCommit", "abort");

    private final StoreSessions sessions;

    private JdbcTransactionStore(StoreSessions sessions) throws IOException {
        this.sessions = sessions;
        // Of processes that make the tables at once, all but one fail on the catalogue's own
        // unique keys; made again, the tables are found.
        for (int attempt = 1;; attempt++) {
            try {
                inTransaction("make the tables rfc_transactions and rfc_queues", connection -> {
                    try (Statement statement = connection.createStatement()) {
                        statement.execute(CREATE_TRANSACTIONS);
                        statement.execute(CREATE_QUEUES);
                    }
                    return null;
                });
                return;
            } catch (IOException e) {
                if (attempt == TABLE_ATTEMPTS) {
                    sessions.close();
                    throw e;
                }
            }
        }
    }

    /**
     * The store of a server that names none: the SQLite database
     * {@code rfcserver-transactions.db} in the working directory, or, while the SQLite driver
     * is not on the class path, the file store {@code rfcserver-transactions.log} there.
     */
    static TransactionStore embeddedDefault() throws IOException {
        try {
            Class.forName(SQLITE_DRIVER);
        } catch (ClassNotFoundException e) {
            LOG.log(System.Logger.Level.WARNING, "keeping transaction IDs in the file "
                    + FALLBACK_FILE + ": the SQLite driver " + SQLITE_DRIVER + " is not on the"
                    + " class path (add sqlite-jdbc.jar for the database store, or name a store)");
            return new FileTransactionStore(FALLBACK_FILE);
        }
        return sqlite(DEFAULT_DATABASE);
    }

    /**
     * The embedded store: the SQLite database {@code file}, made if missing, written ahead and
     * forced to disk at every commit of a group of runs.
     */
    public static JdbcTransactionStore sqlite(Path file) throws IOException {
        Properties properties = new Properties();
        properties.setProperty("journal_mode", "WAL");
        // Each group of commits forces the log itself.
        properties.setProperty("synchronous", "NORMAL");
        properties.setProperty("busy_timeout", Long.toString(LOCK_WAIT.toMillis()));
        Path absolute = file.toAbsolutePath();
        return new JdbcTransactionStore(new GroupedSessions("jdbc:sqlite:" + absolute,
                new WriteAheadLog(absolute), properties, LOCK_WAIT.toMillis()));
    }

    /**
     * The shared store: the PostgreSQL database at {@code url}
     * ({@code jdbc:postgresql://host:port/database}), logged on to with {@code properties}
     * ({@code user}, {@code password}, {@code ssl}, ...). The table is made if missing.
     */
    public static JdbcTransactionStore postgres(String url, Properties properties)
            throws IOException {
        return new JdbcTransactionStore(new PooledSessions(url, (Properties) properties.clone(),
                "SET lock_timeout = " + LOCK_WAIT.toMillis(),
                "SET synchronous_commit TO OFF"));
    }

    @Override
    public boolean isCommitted(String transactionId) throws IOException {
        return executeOnId(SELECT, transactionId, "look up") < 0;
    }

    @Override
    public void committed(String transactionId) throws IOException {
        executeOnId(INSERT, transactionId, "record");
    }

    @Override
    public void confirmed(String transactionId) throws IOException {
        checkId(transactionId);
        try {
            sessions.runLater(DELETE, transactionId);
        } catch (SQLException e) {
            throw failure("cannot forget transaction " + transactionId, e);
        }
    }

    @Override
    public Run begin(String transactionId) throws IOException {
        checkId(transactionId);
        StoreSessions.Session session = sessions.open();
        boolean ending = false;
        try {
            if (execute(session.connection(), INSERT, transactionId) != 0) {
                ending = true;
                return new JdbcRun(transactionId, session);
            }
            // Committed before: answered as done once that commit is on disk.
            ending = true;
            session.commit();
            return null;
        } catch (SQLException e) {
            throw failure("cannot start transaction " + transactionId, e);
        } finally {
            if (!ending) {
                session.abandon();
            }
        }
    }

    /** Where a queued unit stands when it arrives. */
    enum Turn {
        /** It is the queue's next unit: it runs. */
        RUN,
        /** It was done or skipped before. */
        DONE,
        /** A unit before it failed and waits for an operator. */
        STOPPED,
    }

    /** A queue that a failed unit stopped: its name, the unit's sequence and what happened. */
    public record StoppedQueue(String queue, long unit, String reason) {
    }

    /** The queues stopped by a failed unit, by name. */
    public List<StoppedQueue> stoppedQueues() throws IOException {
        return inTransaction("list the stopped queues", connection -> {
            List<StoppedQueue> stopped = new ArrayList<>();
            try (Statement statement = connection.createStatement();
                    ResultSet rows = statement.executeQuery("SELECT name, stopped, reason"
                            + " FROM rfc_queues WHERE stopped IS NOT NULL ORDER BY name")) {
                while (rows.next()) {
                    stopped.add(new StoppedQueue(rows.getString(1), rows.getLong(2),
                            rows.getString(3)));
                }
            }
            return stopped;
        });
    }

    /**
     * Releases a stopped queue so that its failed unit runs again when the client sends it
     * again (clients send pending units again by themselves).
     *
     * @throws IllegalArgumentException when the queue is not stopped
     */
    public void retry(String queue) throws IOException {
        release(queue, "UPDATE rfc_queues SET stopped = NULL, reason = NULL"
                + " WHERE name = ? AND stopped IS NOT NULL");
    }

    /**
     * Releases a stopped queue by skipping its failed unit: it counts as done and is answered
     * so when the client sends it again, and the queue goes on with the next unit.
     *
     * @throws IllegalArgumentException when the queue is not stopped
     */
    public void skip(String queue) throws IOException {
        release(queue, "UPDATE rfc_queues SET done = stopped, stopped = NULL, reason = NULL"
                + " WHERE name = ? AND stopped IS NOT NULL");
    }

    private void release(String queue, String sql) throws IOException {
        if (inTransaction("release queue " + queue, c -> execute(c, sql, queue)) == 0) {
            throw new IllegalArgumentException("queue " + queue + " is not stopped");
        }
    }

    /**
     * Takes the queue's row lock inside the run and tells whether the unit at
     * {@code sequence} runs now; another run of the same queue waits here until this one ends.
     */
    Turn takeTurn(Run run, String queue, long sequence) throws IOException {
        Connection connection = connectionOf(run);
        try {
            execute(connection, INSERT_QUEUE, queue);
            execute(connection, "UPDATE rfc_queues SET done = done WHERE name = ?", queue);
            try (PreparedStatement select = connection.prepareStatement(
                    "SELECT done, stopped FROM rfc_queues WHERE name = ?")) {
                select.setString(1, queue);
                try (ResultSet row = select.executeQuery()) {
                    row.next();
                    if (sequence <= row.getLong(1)) {
                        return Turn.DONE;
                    }
                    row.getLong(2);
                    return row.wasNull() ? Turn.RUN : Turn.STOPPED;
                }
            }
        } catch (SQLException e) {
            throw failure("cannot take the turn of queue " + queue, e);
        }
    }

    /** Records inside the run that the unit at {@code sequence} is the queue's last one done. */
    void advanceQueue(Run run, String queue, long sequence) throws IOException {
        try {
            execute(connectionOf(run), "UPDATE rfc_queues SET done = ? WHERE name = ?",
                    sequence, queue);
        } catch (SQLException e) {
            throw failure("cannot advance queue " + queue, e);
        }
    }

    /** Records, on its own, that the unit at {@code sequence} failed and stops its queue. */
    void stopQueue(String queue, long sequence, String reason) throws IOException {
        String kept = reason.length() > MAX_REASON_LENGTH
                ? reason.substring(0, MAX_REASON_LENGTH) : reason;
        inTransaction("stop queue " + queue, connection -> {
            execute(connection, INSERT_QUEUE, queue);
            return execute(connection, "UPDATE rfc_queues SET stopped = ?, reason = ?"
                    + " WHERE name = ? AND stopped IS NULL", sequence, kept, queue);
        });
    }

    private Connection connectionOf(Run run) {
        if (!(run instanceof JdbcRun jdbcRun) || jdbcRun.store() != this
                || jdbcRun.session == null) {
            throw new IllegalStateException("not a running transaction of this store");
        }
        return jdbcRun.session.connection();
    }

    @Override
    public void close() throws IOException {
        sessions.close();
    }

    /** Database work on one connection, committed when it returns. */
    private interface Work<T> {
        T run(Connection connection) throws SQLException;
    }

    // Runs `work` in a transaction of its own, on disk when this returns.
    private <T> T inTransaction(String what, Work<T> work) throws IOException {
        StoreSessions.Session session = sessions.open();
        boolean ending = false;
        try {
            T result = work.run(session.connection());
            ending = true;
            session.commit();
            return result;
        } catch (SQLException e) {
            throw failure("cannot " + what, e);
        } finally {
            if (!ending) {
                session.abandon();
            }
        }
    }

    /**
     * Runs one statement with {@code parameters} bound: the rows it changed, or -1 for a query
     * that found a row.
     */
    private static int execute(Connection connection, String sql, Object... parameters)
            throws SQLException {
        try (PreparedStatement statement = connection.prepareStatement(sql)) {
            for (int i = 0; i < parameters.length; i++) {
                statement.setObject(i + 1, parameters[i]);
            }
            if (statement.execute()) {
                try (ResultSet rows = statement.getResultSet()) {
                    return rows.next() ? -1 : 0;
                }
            }
            return statement.getUpdateCount();
        }
    }

    private int executeOnId(String sql, String transactionId, String what) throws IOException {
        checkId(transactionId);
        return inTransaction(what + " transaction " + transactionId,
                connection -> execute(connection, sql, transactionId));
    }

    private static void checkId(String transactionId) {
        if (transactionId == null || transactionId.isEmpty()
                || transactionId.length() > MAX_ID_LENGTH) {
            throw new IllegalArgumentException(
                    "a transaction ID has 1 to " + MAX_ID_LENGTH + " characters");
        }
    }

    private static IOException failure(String what, SQLException e) {
        return new IOException(what + ": " + e.getMessage(), e);
    }

    /** One run: the database transaction that holds the ID's row and the module's work. */
    private final class JdbcRun implements Run {
        private final String transactionId;
        private StoreSessions.Session session;
        private Connection lent;

        JdbcRun(String transactionId, StoreSessions.Session session) {
            this.transactionId = transactionId;
            this.session = session;
        }

        JdbcTransactionStore store() {
            return JdbcTransactionStore.this;
        }

        @Override
        public Connection connection() {
            if (session == null) {
                throw new IllegalStateException("transaction " + transactionId + " has ended");
            }
            if (lent == null) {
                lent = lend(session.connection());
            }
            return lent;
        }

        @Override
        public void commit() throws IOException {
            end("commit", StoreSessions.Session::commit);
        }

        @Override
        public PendingCommit commitWithoutWaiting() throws IOException {
            PendingCommit[] made = {PendingCommit.ON_DISK};
            end("commit", ending -> made[0] = ending.commitWithoutWaiting());
            return made[0];
        }

        @Override
        public void rollback() throws IOException {
            end("roll back", StoreSessions.Session::rollback);
        }

        private void end(String what, Ending ending) throws IOException {
            StoreSessions.Session ended = session;
            if (ended == null) {
                return;
            }
            session = null;
            try {
                ending.end(ended);
            } catch (SQLException e) {
                throw failure("cannot " + what + " transaction " + transactionId, e);
            }
        }
    }

    /** How a run ends its session. */
    private interface Ending {
        void end(StoreSessions.Session session) throws SQLException, IOException;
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
