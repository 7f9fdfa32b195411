package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.units.WriteAheadLog;
import java.io.IOException;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.sql.Savepoint;
import java.util.ArrayList;
import java.util.List;
import java.util.Properties;
import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;

/**
 * One connection that transactions take turns at, for a database with a single writer
 * (SQLite): each transaction is a savepoint inside a database transaction that groups the
 * transactions of threads that come one after another, and that is committed once no thread
 * waits for its turn (or the group is full). The database writes its log without forcing it
 * ({@code synchronous=NORMAL}); a group with a commit in it forces the log once after its
 * commit, and so everything committed before it, after giving up the turn: the next group is
 * built while the log is forced. A commit returns once its group is on disk;
 * when the group's commit fails, every transaction in it fails and none of them is kept. A
 * transaction's rollback undoes its own savepoint only. Statements to {@link #runLater} wait for
 * the next turn, which runs them first; in a database transaction of their own, written and not
 * forced, when no group is being built.
 *
 * <p>A commit without waiting leaves its group open for the thread's next transactions: the
 * group is committed and forced once a thread waits for it (or it is full, or a transaction that
 * waits ends with no thread waiting for the turn), so that a thread serving several
 * transactions one after another forces the log once for all of them.
 *
 * <p>A transaction opened by a thread while it holds the turn is a nested savepoint that the
 * outer one commits. A transaction may end on another thread than the one that opened it.
 */
final class GroupedSessions implements StoreSessions {
    // The most transactions one commit takes, so that a waiting thread is answered soon.
    private static final int MAX_GROUP = 64;

    /** Transactions committed together; ended once the database commit is done or failed. */
    private static final class Group {
        private boolean ended;
        private SQLException failure;

        synchronized boolean hasEnded() {
            return ended;
        }

        synchronized void end(SQLException outcome) {
            ended = true;
            failure = outcome;
            notifyAll();
        }

        synchronized void await(long timeoutMillis) throws SQLException, IOException {
            long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(timeoutMillis);
            boolean interrupted = false;
            try {
                for (long left; !ended && (left = deadline - System.nanoTime()) > 0;) {
                    try {
                        TimeUnit.NANOSECONDS.timedWait(this, left);
                    } catch (InterruptedException e) {
                        interrupted = true; // the outcome is needed all the same
                    }
                }
            } finally {
                if (interrupted) {
                    Thread.currentThread().interrupt();
                }
            }
            if (!ended) {
                throw new IOException("the commit of the transactions before this one has not"
                        + " ended within " + timeoutMillis + " ms; it is not known whether it"
                        + " is kept");
            }
            if (failure != null) {
                throw failure;
            }
        }
    }

    private final String url;
    private final WriteAheadLog log;
    private final Properties properties;
    private Connection connection; // opened by the first transaction, guarded by turn
    // The turn is held from a transaction's start to its end, which may be on another thread.
    private final Semaphore turn = new Semaphore(1, true);
    private volatile Thread holder; // the thread that took the turn
    private int depth; // transactions open in the turn, guarded by turn
    private final long waitMillis;
    private Group building = new Group(); // guarded by turn
    private int members; // transactions in the group being built, guarded by turn
    private boolean closed; // guarded by turn
    // A savepoint could not be ended: the group's work is not known, so none of it is kept.
    private boolean poisoned; // guarded by turn
    // Statements that the next turn runs first, and whether the store is closed to them.
    private final List<Later> later = new ArrayList<>(); // guarded by itself
    private boolean laterClosed; // guarded by later

    /** A statement on one ID, to be run later. */
    private record Later(String statement, String id) {
    }

    /**
     * Sessions on the database at {@code url}, opened with {@code properties}, whose
     * write-ahead log is {@code log}.
     */
    GroupedSessions(String url, WriteAheadLog log, Properties properties, long waitMillis) {
        this.url = url;
        this.log = log;
        this.properties = properties;
        this.waitMillis = waitMillis;
    }

    @Override
    public Session open() throws IOException {
        boolean nested = holder == Thread.currentThread();
        if (!nested) {
            takeTurn();
        }
        depth++;
        if (closed) {
            endTurn();
            throw new IOException("the transaction store is closed");
        }
        try {
            if (connection == null) {
                connection = connect();
            }
        } catch (IOException e) {
            endTurn();
            throw e;
        }
        if (!nested) {
            runWaiting();
        }
        try {
            return new GroupedSession(connection.setSavepoint(), nested);
        } catch (SQLException e) {
            poisoned = true;
            endTurn();
            throw new IOException("cannot start a transaction in " + url + ": "
                    + e.getMessage(), e);
        }
    }

    @Override
    public void runLater(String statement, String id) throws IOException {
        synchronized (later) {
            if (laterClosed) {
                throw new IOException("the transaction store is closed");
            }
            later.add(new Later(statement, id));
        }
    }

    // Runs the statements waiting for a turn, in the turn. Undone when one fails, as by a crash.
    private void runWaiting() {
        List<Later> due;
        synchronized (later) {
            if (later.isEmpty()) {
                return;
            }
            due = List.copyOf(later);
            later.clear();
        }
        Savepoint before = null;
        try {
            before = connection.setSavepoint();
            for (Later statement : due) {
                try (PreparedStatement running = connection.prepareStatement(
                        statement.statement())) {
                    running.setString(1, statement.id());
                    running.executeUpdate();
                }
            }
            connection.releaseSavepoint(before);
            if (members == 0 && !poisoned) {
                connection.commit();
            }
        } catch (SQLException e) {
            undo(before);
        }
    }

    private void undo(Savepoint savepoint) {
        try {
            if (members == 0 && !poisoned) {
                connection.rollback();
            } else if (savepoint != null) {
                connection.rollback(savepoint);
                connection.releaseSavepoint(savepoint);
            }
        } catch (SQLException e) {
            poisoned = true;
        }
    }

    private Connection connect() throws IOException {
        Connection opened = null;
        try {
            opened = DriverManager.getConnection(url, properties);
            opened.setAutoCommit(false);
            return opened;
        } catch (SQLException e) {
            if (opened != null) {
                try {
                    opened.close();
                } catch (SQLException ignored) {
                    // The failure to open is what the caller is told.
                }
            }
            throw new IOException("cannot open the transaction store " + url + ": "
                    + e.getMessage(), e);
        }
    }

    private void takeTurn() throws IOException {
        try {
            if (!turn.tryAcquire(waitMillis, TimeUnit.MILLISECONDS)) {
                throw new IOException("the transaction store " + url + " has been busy with"
                        + " another transaction for " + waitMillis + " ms");
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IOException("interrupted while waiting for the transaction store", e);
        }
        holder = Thread.currentThread();
    }

    /**
     * Commits what the group holds and closes the connection; waits at most as long as a
     * transaction does for a transaction still open.
     */
    @Override
    public void close() {
        boolean taken;
        try {
            taken = turn.tryAcquire(waitMillis, TimeUnit.MILLISECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            taken = false;
        }
        try {
            synchronized (later) {
                laterClosed = true;
            }
            if (!closed) {
                closed = true;
                if (connection != null) {
                    if (taken) {
                        runWaiting();
                        commitGroup().force();
                    }
                    connection.close();
                }
                log.close();
            }
        } catch (SQLException | IOException ignored) {
            // Closing is all that was left to do with it.
        } finally {
            if (taken) {
                turn.release();
            }
        }
    }

    // Leaves a transaction; the outermost one commits the group when no thread waits for the
    // turn or the group is full, gives the turn up and then forces the group's commit.
    private void endTurn() {
        endTurn(false);
    }

    // As endTurn; `leaveOpen`: the group is committed only when it is full, as the leaving
    // thread waits for it later, when it may have added more.
    private void endTurn(boolean leaveOpen) {
        leaveTurn(members >= MAX_GROUP || !leaveOpen && !turn.hasQueuedThreads());
    }

    // Leaves a transaction; the outermost one commits the group when `commit`, gives the turn
    // up and then forces the group's commit.
    private void leaveTurn(boolean commit) {
        if (--depth > 0) {
            return;
        }
        Committed committed = null;
        try {
            if (commit && !closed && connection != null) {
                committed = commitGroup();
            }
        } finally {
            holder = null;
            turn.release();
        }
        if (committed != null) {
            committed.force();
        }
    }

    // Waits until the group is on disk, committing it first when it is still being built.
    private void awaitDisk(Group group) throws SQLException, IOException {
        if (!group.hasEnded()) {
            takeTurn();
            depth++;
            leaveTurn(building == group);
        }
        group.await(waitMillis);
    }

    /** A group whose database commit is done or failed, to be forced and ended. */
    private final class Committed {
        private final Group group;
        private final boolean forced;
        private SQLException failure;

        Committed(Group group, boolean forced, SQLException failure) {
            this.group = group;
            this.forced = forced;
            this.failure = failure;
        }

        // Forces the log when the group has a commit, then tells its members.
        void force() {
            if (failure == null && forced) {
                try {
                    log.force();
                } catch (IOException e) {
                    // Committed but maybe not on disk: its members are not told it is kept.
                    failure = new SQLException("cannot force the log " + log.file() + " to disk: "
                            + e.getMessage(), e);
                }
            }
            group.end(failure);
        }
    }

    // Commits the group being built, in the turn.
    private Committed commitGroup() {
        Group ending = building;
        boolean forced = members > 0;
        building = new Group();
        members = 0;
        SQLException failure = null;
        try {
            if (poisoned) {
                poisoned = false;
                throw new SQLException("a transaction of the group could not be ended");
            }
            connection.commit();
        } catch (SQLException e) {
            failure = e;
            try {
                connection.rollback();
            } catch (SQLException ignored) {
                // The failure of the commit is what its members are told.
            }
        }
        return new Committed(ending, forced, failure);
    }

    /** One transaction: a savepoint in the group's database transaction. */
    private final class GroupedSession implements Session {
        private final boolean nested;
        private Savepoint savepoint;

        GroupedSession(Savepoint savepoint, boolean nested) {
            this.savepoint = savepoint;
            this.nested = nested;
        }

        @Override
        public Connection connection() {
            return connection;
        }

        @Override
        public void commit() throws SQLException, IOException {
            Group group = release(false);
            if (!nested) {
                group.await(waitMillis);
            }
        }

        // A nested transaction's commit is the outer one's to wait for.
        @Override
        public TransactionStore.PendingCommit commitWithoutWaiting()
                throws SQLException, IOException {
            Group group = release(!nested);
            if (nested) {
                return TransactionStore.PendingCommit.ON_DISK;
            }
            return () -> {
                try {
                    awaitDisk(group);
                } catch (SQLException e) {
                    throw new IOException("cannot commit in " + url + ": " + e.getMessage(), e);
                }
            };
        }

        // Keeps the transaction's work in the group being built, which it returns, and ends
        // the turn.
        private Group release(boolean leaveOpen) throws SQLException {
            Savepoint kept = ended();
            try {
                connection.releaseSavepoint(kept);
                members++;
                return building;
            } catch (SQLException | RuntimeException e) {
                poisoned = true;
                throw e;
            } finally {
                endTurn(leaveOpen);
            }
        }

        @Override
        public void rollback() throws SQLException {
            Savepoint undone = ended();
            try {
                connection.rollback(undone);
                connection.releaseSavepoint(undone);
            } catch (SQLException | RuntimeException e) {
                poisoned = true;
                throw e;
            } finally {
                endTurn();
            }
        }

        @Override
        public void abandon() {
            if (savepoint == null) {
                return;
            }
            try {
                rollback();
            } catch (SQLException ignored) {
                // The group's commit fails, and with it every transaction in it.
            }
        }

        private Savepoint ended() {
            Savepoint ending = savepoint;
            if (ending == null) {
                throw new IllegalStateException("the transaction has ended");
            }
            savepoint = null;
            return ending;
        }
    }
}
