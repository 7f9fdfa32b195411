package com.tarvik.sap.bapi.units;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.Set;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The embedded {@link Outbox}: an SQLite database file (the {@code sqlite-jdbc} driver on the
 * class path), written ahead. The table {@code rfc_outbox} holds each pending unit's compact
 * form, numbered in the order kept. A record that does not read back as an intact unit is left
 * where it is, logged, and not sent.
 *
 * <p>One writer thread does all the work on the file: what several threads ask for at the
 * same time goes into one database transaction, committed once; the writer then forces the
 * write-ahead log to disk once for all of it. {@link #put} and {@link #remove} return only once
 * their commit is on disk, so a unit reported kept survives a crash of the process and of the
 * machine; the grouping only shares the forced write among the threads that wait for it.
 * {@link #forget} returns at its commit: its removal is forced with the next group that needs
 * the disk, or once no work came for a few milliseconds.
 *
 * <p>One process has the outbox open at a time: it holds a lock on the file
 * {@code <outbox>.lock} beside it, and a second {@link #open} fails until the first is closed
 * (or its process ended).
 */
public final class SqliteOutbox implements Outbox {
    private static final System.Logger LOG = System.getLogger(SqliteOutbox.class.getName());
    // The most requests one transaction takes, so that a waiting thread is answered soon.
    private static final int MAX_GROUP = 256;
    // How long removals wait unforced for a group that forces the log anyway.
    private static final long LINGER_MILLIS = 5;
    private static final long LINGER_NANOS = TimeUnit.MILLISECONDS.toNanos(LINGER_MILLIS);
    private static final String INSERT = "INSERT INTO rfc_outbox (transaction_id, unit)"
            + " VALUES (?, ?) ON CONFLICT DO NOTHING RETURNING sequence";
    private static final String DELETE = "DELETE FROM rfc_outbox WHERE transaction_id = ?";
    // The outboxes this process has open.
    private static final Set<Path> LOCKED = ConcurrentHashMap.newKeySet();
    private static final String HOLDS = "SELECT 1 FROM rfc_outbox WHERE transaction_id = ?";

    /** Work on the outbox's connection, run by the writer in a transaction with others. */
    private interface Work<T> {
        T run(Connection connection) throws SQLException;
    }

    /** How a request waits for the disk. */
    private enum Durability {
        /** Answered once its commit is forced. */
        FORCED,
        /** Answered after its group's force, if the group has one: a read. */
        SEEN,
        /** Answered at its commit; its {@code onDisk} completes once the commit is forced. */
        LATER,
    }

    /** A request to the writer and its answer; without work it tells the writer to stop. */
    private record Request<T>(Work<T> work, String what, Durability durability,
            CompletableFuture<T> answer, CompletableFuture<Void> onDisk) {
    }

    private final Path file;
    private final WriteAheadLog log; // forced by the writer
    // Removals committed and not yet forced, completed by the writer's next force, and since
    // when the oldest of them waits (System.nanoTime()).
    private final List<CompletableFuture<Void>> unforced = new ArrayList<>();
    private long unforcedSince;
    // Held while open: a second sender on the same file could send a unit again after the
    // server forgot its ID.
    private final FileLock lock;
    private final Connection connection;
    // Answers holds() beside the writer: it sees every commit made before it reads.
    private final Connection reader;
    private final PreparedStatement holding; // guarded by reader
    private final BlockingQueue<Request<?>> requests = new LinkedBlockingQueue<>();
    private final Thread writer;
    // The writer's statements, each prepared once.
    private final Map<String, PreparedStatement> prepared = new HashMap<>();
    private boolean closed; // guarded by requests

    private SqliteOutbox(Path file, FileLock lock, Connection connection, Connection reader)
            throws SQLException {
        this.file = file;
        this.log = new WriteAheadLog(file);
        this.lock = lock;
        this.connection = connection;
        this.reader = reader;
        this.holding = reader.prepareStatement(HOLDS);
        this.writer = new Thread(this::write, "rfc-outbox-writer " + file.getFileName());
        writer.setDaemon(true);
        writer.start();
    }

    /** Opens (or makes) the outbox in {@code file}. */
    public static SqliteOutbox open(Path file) throws IOException {
        Properties properties = new Properties();
        properties.setProperty("journal_mode", "WAL");
        // The writer forces the log itself, once per group that needs it.
        properties.setProperty("synchronous", "NORMAL");
        properties.setProperty("busy_timeout", "30000");
        Path absolute = file.toAbsolutePath();
        FileLock lock = lockOf(absolute);
        try {
            Connection connection =
                    DriverManager.getConnection("jdbc:sqlite:" + absolute, properties);
            Connection reader = null;
            try (Statement statement = connection.createStatement()) {
                statement.execute("CREATE TABLE IF NOT EXISTS rfc_outbox (sequence INTEGER"
                        + " PRIMARY KEY AUTOINCREMENT, transaction_id TEXT NOT NULL UNIQUE,"
                        + " unit BLOB NOT NULL)");
                connection.setAutoCommit(false);
                reader = DriverManager.getConnection("jdbc:sqlite:" + absolute, properties);
                return new SqliteOutbox(absolute, lock, connection, reader);
            } catch (SQLException e) {
                if (reader != null) {
                    reader.close();
                }
                connection.close();
                throw e;
            }
        } catch (SQLException e) {
            release(absolute, lock);
            throw failure("cannot open the outbox " + absolute, e);
        } catch (RuntimeException e) {
            release(absolute, lock);
            throw e;
        }
    }

    // The lock of the file beside the outbox, "<outbox>.lock"; refused when it is held. Those
    // of this process are known without a second channel: closing one would let go of them.
    private static FileLock lockOf(Path outbox) throws IOException {
        Path lockFile = outbox.resolveSibling(outbox.getFileName() + ".lock");
        FileLock lock = null;
        if (LOCKED.add(outbox)) {
            try {
                FileChannel channel = FileChannel.open(lockFile, StandardOpenOption.CREATE,
                        StandardOpenOption.WRITE);
                try {
                    lock = channel.tryLock();
                } finally {
                    if (lock == null) {
                        channel.close();
                    }
                }
            } finally {
                if (lock == null) {
                    LOCKED.remove(outbox);
                }
            }
        }
        if (lock == null) {
            throw new IOException("the outbox " + outbox + " is open already, in this or"
                    + " another process: close it there first, as one outbox serves one"
                    + " process at a time");
        }
        return lock;
    }

    private static void release(Path outbox, FileLock lock) throws IOException {
        try {
            lock.channel().close();
        } finally {
            LOCKED.remove(outbox);
        }
    }

    @Override
    public Unit put(Unit unit) throws IOException {
        return putAll(List.of(unit)).get(0);
    }

    /** Keeps the units in one transaction with whatever else waits: one forced write. */
    @Override
    public List<Unit> putAll(List<Unit> units) throws IOException {
        if (units.isEmpty()) {
            return List.of();
        }
        List<byte[]> encoded = new ArrayList<>(units.size());
        for (Unit unit : units) {
            encoded.add(unit.encode());
        }
        String what = units.size() == 1 ? "keep unit " + units.get(0).transactionId()
                : "keep " + units.size() + " units";
        long[] sequences = ask(what, Durability.FORCED, null, connection -> {
            long[] numbers = new long[units.size()];
            PreparedStatement insert = prepared(connection, INSERT);
            for (int i = 0; i < numbers.length; i++) {
                insert.setString(1, units.get(i).transactionId());
                insert.setBytes(2, encoded.get(i));
                try (ResultSet inserted = insert.executeQuery()) {
                    if (!inserted.next()) {
                        undoKeeping(connection, units.subList(0, i));
                        return new long[] {-1 - i};
                    }
                    numbers[i] = inserted.getLong(1);
                }
            }
            return numbers;
        });
        if (sequences[0] < 0) {
            int taken = (int) (-1 - sequences[0]);
            throw new IllegalArgumentException("a unit with transaction ID "
                    + units.get(taken).transactionId() + " is pending already in " + file);
        }
        List<Unit> kept = new ArrayList<>(units.size());
        for (int i = 0; i < sequences.length; i++) {
            kept.add(units.get(i).withSequence(sequences[i]));
        }
        return kept;
    }

    // Takes back the units kept so far by a putAll that met a unit pending already.
    private void undoKeeping(Connection connection, List<Unit> units) throws SQLException {
        delete(connection, units.stream().map(Unit::transactionId).toList());
    }

    // The writer's removal of the units with these IDs: how many there were.
    private int delete(Connection connection, List<String> transactionIds) throws SQLException {
        PreparedStatement delete = prepared(connection, DELETE);
        int removed = 0;
        for (String transactionId : transactionIds) {
            delete.setString(1, transactionId);
            removed += delete.executeUpdate();
        }
        return removed;
    }

    @Override
    public List<Unit> pending() throws IOException {
        return ask("read the outbox", Durability.SEEN, null, connection -> {
            List<Unit> units = new ArrayList<>();
            try (Statement statement = connection.createStatement();
                    ResultSet rows = statement.executeQuery("SELECT sequence, transaction_id,"
                            + " unit FROM rfc_outbox ORDER BY sequence")) {
                while (rows.next()) {
                    try {
                        units.add(Unit.decode(rows.getBytes(3)).withSequence(rows.getLong(1)));
                    } catch (IllegalArgumentException e) {
                        LOG.log(System.Logger.Level.ERROR, "unit " + rows.getString(2) + " in "
                                + file + " is damaged and is not sent: " + e.getMessage());
                    }
                }
            }
            return units;
        });
    }

    @Override
    public boolean holds(String transactionId) throws IOException {
        synchronized (reader) {
            try {
                holding.setString(1, transactionId);
                try (ResultSet row = holding.executeQuery()) {
                    return row.next();
                }
            } catch (SQLException e) {
                throw failure("cannot read the outbox " + file, e);
            }
        }
    }

    @Override
    public void remove(String transactionId) throws IOException {
        removal(List.of(transactionId), null);
    }

    @Override
    public CompletableFuture<Void> forget(String transactionId) throws IOException {
        return forgetAll(List.of(transactionId));
    }

    @Override
    public CompletableFuture<Void> forgetAll(List<String> transactionIds) throws IOException {
        CompletableFuture<Void> onDisk = new CompletableFuture<>();
        removal(transactionIds, onDisk);
        return onDisk;
    }

    private void removal(List<String> transactionIds, CompletableFuture<Void> onDisk)
            throws IOException {
        Durability durability = onDisk == null ? Durability.FORCED : Durability.LATER;
        String what = transactionIds.size() == 1 ? "remove unit " + transactionIds.get(0)
                : "remove " + transactionIds.size() + " units";
        ask(what, durability, onDisk, connection -> delete(connection, transactionIds));
    }

    /** Lets the writer finish what was asked before, then closes the file. */
    @Override
    public void close() throws IOException {
        synchronized (requests) {
            if (closed) {
                return;
            }
            closed = true;
            requests.add(new Request<>(null, "close", Durability.SEEN,
                    new CompletableFuture<>(), null));
        }
        boolean interrupted = false;
        while (writer.isAlive()) {
            try {
                writer.join();
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted) {
            Thread.currentThread().interrupt();
        }
        try {
            synchronized (reader) {
                holding.close();
                reader.close();
            }
            connection.close();
        } catch (SQLException e) {
            throw failure("cannot close the outbox " + file, e);
        } finally {
            try {
                log.close();
            } finally {
                release(file, lock);
            }
        }
    }

    // Hands the work to the writer and waits for its answer; an interrupt does not cut the
    // wait short, since the caller must know whether the work is done.
    private <T> T ask(String what, Durability durability, CompletableFuture<Void> onDisk,
            Work<T> work) throws IOException {
        CompletableFuture<T> answer = new CompletableFuture<>();
        synchronized (requests) {
            if (closed) {
                throw new IOException("cannot " + what + ": the outbox " + file + " is closed");
            }
            requests.add(new Request<>(work, what, durability, answer, onDisk));
        }
        boolean interrupted = false;
        try {
            while (true) {
                try {
                    return answer.get();
                } catch (InterruptedException e) {
                    interrupted = true;
                } catch (ExecutionException e) {
                    throw e.getCause() instanceof IOException io ? io
                            : new IOException("cannot " + what + " in " + file, e.getCause());
                }
            }
        } finally {
            if (interrupted) {
                Thread.currentThread().interrupt();
            }
        }
    }

    // The writer: takes what is waiting, runs it in one transaction and commits it once. A
    // failure undoes the whole group and every request in it fails: none of it is kept. The
    // log is forced when the group needs the disk, when the outbox closes, or when commits
    // wait for the disk and no work came for a while.
    private void write() {
        List<Request<?>> group = new ArrayList<>();
        while (true) {
            group.clear();
            try {
                Request<?> first = unforced.isEmpty() ? requests.take()
                        : requests.poll(LINGER_MILLIS, TimeUnit.MILLISECONDS);
                if (first == null) {
                    answerCommitted(List.of(), List.of(), true);
                    continue;
                }
                group.add(first);
            } catch (InterruptedException e) {
                continue; // only close() ends the writer, after the work asked before it
            }
            requests.drainTo(group, MAX_GROUP - 1);
            boolean stop = group.get(group.size() - 1).work() == null;
            List<Request<?>> work = stop ? group.subList(0, group.size() - 1) : group;
            List<Object> results = new ArrayList<>();
            Exception failed = null;
            try {
                for (Request<?> request : work) {
                    results.add(request.work().run(connection));
                }
                connection.commit();
            } catch (SQLException | RuntimeException e) {
                failed = e;
                rollback();
            }
            if (failed != null) {
                for (Request<?> request : work) {
                    request.answer().completeExceptionally(failed instanceof SQLException sql
                            ? failure("cannot " + request.what() + " in " + file, sql) : failed);
                }
            } else {
                answerCommitted(work, results, stop);
            }
            if (stop) {
                return;
            }
        }
    }

    // Answers a committed group, forcing the log first when one of its requests needs the
    // disk, or when commits wait for it and they waited long enough (or `due`: at once).
    private void answerCommitted(List<Request<?>> work, List<Object> results, boolean due) {
        boolean needed = false;
        for (int i = 0; i < work.size(); i++) {
            Request<?> request = work.get(i);
            needed |= request.durability() == Durability.FORCED;
            if (request.durability() == Durability.LATER) {
                if (unforced.isEmpty()) {
                    unforcedSince = System.nanoTime();
                }
                unforced.add(request.onDisk());
                answer(request, results.get(i));
            }
        }
        boolean waited = !unforced.isEmpty()
                && (due || System.nanoTime() - unforcedSince >= LINGER_NANOS);
        if (!needed && !waited) {
            for (int i = 0; i < work.size(); i++) {
                if (work.get(i).durability() == Durability.SEEN) {
                    answer(work.get(i), results.get(i));
                }
            }
            return;
        }
        IOException failed = null;
        try {
            log.force();
        } catch (IOException e) {
            failed = new IOException("cannot force the outbox " + log.file() + " to disk; what"
                    + " was committed may be lost in a crash: " + e.getMessage(), e);
        }
        for (int i = 0; i < work.size(); i++) {
            Request<?> request = work.get(i);
            if (request.durability() == Durability.LATER) {
                continue;
            } else if (failed == null) {
                answer(request, results.get(i));
            } else {
                request.answer().completeExceptionally(failed);
            }
        }
        for (CompletableFuture<Void> onDisk : unforced) {
            if (failed == null) {
                onDisk.complete(null);
            } else {
                onDisk.completeExceptionally(failed);
            }
        }
        unforced.clear();
    }

    // A statement of the writer's, prepared at its first use and closed with the connection.
    private PreparedStatement prepared(Connection on, String sql) throws SQLException {
        PreparedStatement statement = prepared.get(sql);
        if (statement == null) {
            statement = on.prepareStatement(sql);
            prepared.put(sql, statement);
        }
        return statement;
    }

    @SuppressWarnings("unchecked")
    private static <T> void answer(Request<T> request, Object result) {
        request.answer().complete((T) result);
    }

    private void rollback() {
        try {
            connection.rollback();
        } catch (SQLException e) {
            LOG.log(System.Logger.Level.ERROR, "cannot roll back the outbox " + file + ": "
                    + e.getMessage());
        }
    }

    private static IOException failure(String what, SQLException e) {
        return new IOException(what + ": " + e.getMessage(), e);
    }
}
