package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayDeque;
import java.util.Deque;
import java.util.Properties;
import java.util.concurrent.atomic.AtomicLong;

/**
 * A connection for each transaction, kept for the next one: transactions run side by side and
 * the database orders them by its row locks. Concurrent commits share their forced writes in
 * the database (PostgreSQL writes the log of commits that wait together once). Statements to
 * run later have connections of their own, which commit each statement without waiting for
 * the disk: one round trip each.
 */
final class PooledSessions implements StoreSessions {
    private final String url;
    private final Properties properties;
    private final String sessionSetup;
    private final String notDurable;
    // Makes the commit of the transaction it runs in wait for the disk.
    private static final String DURABLE = "SET LOCAL synchronous_commit TO ON";
    private final Deque<Connection> idle = new ArrayDeque<>(); // guarded by itself
    private final Deque<Connection> idleLater = new ArrayDeque<>(); // guarded by idle
    private boolean closed; // guarded by idle
    // Commits made without waiting for the disk, and how many of the first ones are on disk.
    private final AtomicLong commitsWithoutWaiting = new AtomicLong();
    private final Object flushing = new Object();
    private long flushed; // guarded by flushing

    /**
     * Sessions on the database at {@code url}; {@code sessionSetup} and then {@code notDurable}
     * run once on each new connection, whose commits then wait for the disk only when asked.
     */
    PooledSessions(String url, Properties properties, String sessionSetup, String notDurable) {
        this.url = url;
        this.properties = properties;
        this.sessionSetup = sessionSetup;
        this.notDurable = notDurable;
    }

    @Override
    public Session open() throws IOException {
        Connection connection = take(false);
        return new Session() {
            @Override
            public Connection connection() {
                return connection;
            }

            @Override
            public void commit() throws SQLException {
                end(connection, () -> commitDurably(connection));
            }

            // The commit goes to the log without waiting for its flush; a flush of any later
            // commit puts it on disk, as the log is written in order.
            @Override
            public TransactionStore.PendingCommit commitWithoutWaiting() throws SQLException {
                end(connection, connection::commit);
                long made = commitsWithoutWaiting.incrementAndGet();
                return () -> flushThrough(made);
            }

            @Override
            public void rollback() throws SQLException {
                end(connection, connection::rollback);
            }

            // A connection whose state is unknown after an error is closed, not used again.
            @Override
            public void abandon() {
                discard(connection);
            }
        };
    }

    // Returns once the commit numbered `made` is on disk: a transaction of its own that the
    // database must write (it takes a transaction number) and commits waiting for the log's
    // flush, which takes every commit before it along. One flush serves the threads that wait.
    private void flushThrough(long made) throws IOException {
        synchronized (flushing) {
            if (flushed >= made) {
                return;
            }
            long through = commitsWithoutWaiting.get();
            Connection connection = take(false);
            try {
                try (Statement statement = connection.createStatement()) {
                    statement.execute("SELECT pg_current_xact_id()");
                }
                end(connection, () -> commitDurably(connection));
            } catch (SQLException e) {
                throw new IOException("cannot put the commits of " + url + " on disk: "
                        + e.getMessage(), e);
            }
            flushed = through;
        }
    }

    // Connections commit without waiting for the disk unless told otherwise, as here.
    private static void commitDurably(Connection connection) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            statement.execute(DURABLE);
        }
        connection.commit();
    }

    // Runs now, committed without waiting for the disk.
    @Override
    public void runLater(String statement, String id) throws SQLException, IOException {
        Connection connection = take(true);
        try (PreparedStatement running = connection.prepareStatement(statement)) {
            running.setString(1, id);
            running.executeUpdate();
        } catch (SQLException e) {
            discard(connection);
            throw e;
        }
        give(connection, idleLater);
    }

    private interface Ending {
        void run() throws SQLException;
    }

    // Ends the connection's transaction and keeps the connection for the next one.
    private void end(Connection connection, Ending ending) throws SQLException {
        try {
            ending.run();
        } catch (SQLException e) {
            discard(connection);
            throw e;
        }
        give(connection, idle);
    }

    @Override
    public void close() {
        synchronized (idle) {
            closed = true;
            while (!idle.isEmpty()) {
                discard(idle.pop());
            }
            while (!idleLater.isEmpty()) {
                discard(idleLater.pop());
            }
        }
    }

    // An idle connection, or a new one: each is in a transaction until it commits, but one for
    // later statements, which commits each of them without waiting for the disk.
    private Connection take(boolean later) throws IOException {
        synchronized (idle) {
            if (closed) {
                throw new IOException("the transaction store is closed");
            }
            Deque<Connection> kept = later ? idleLater : idle;
            if (!kept.isEmpty()) {
                return kept.pop();
            }
        }
        try {
            Connection connection = DriverManager.getConnection(url, properties);
            try {
                try (Statement statement = connection.createStatement()) {
                    if (sessionSetup != null) {
                        statement.execute(sessionSetup);
                    }
                    statement.execute(notDurable);
                }
                connection.setAutoCommit(later);
            } catch (SQLException e) {
                discard(connection);
                throw e;
            }
            return connection;
        } catch (SQLException e) {
            throw new IOException("cannot connect to the transaction store " + url + ": "
                    + e.getMessage(), e);
        }
    }

    private void give(Connection connection, Deque<Connection> kept) {
        synchronized (idle) {
            if (!closed) {
                kept.push(connection);
                return;
            }
        }
        discard(connection);
    }

    private static void discard(Connection connection) {
        try {
            connection.close();
        } catch (SQLException ignored) {
            // Closing is all that was left to do with it.
        }
    }
}
