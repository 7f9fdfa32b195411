package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeSet;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Many threads at once on the SQLite store and outbox, whose commits are shared: each run's
 * rollback undoes its own work only, and what each thread was told is kept is there after the
 * files are opened again.
 */
class GroupedCommitTest {
    private static final int THREADS = 8;
    private static final int ROUNDS = 25;

    @TempDir
    Path directory;

    // Runs `task(thread, round)` on THREADS threads started together.
    private interface Task {
        void run(int thread, int round) throws Exception;
    }

    private static void together(Task task) throws Exception {
        CountDownLatch start = new CountDownLatch(1);
        List<CompletableFuture<Void>> running = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            int thread = t;
            running.add(CompletableFuture.runAsync(() -> {
                try {
                    start.await();
                    for (int round = 0; round < ROUNDS; round++) {
                        task.run(thread, round);
                    }
                } catch (Exception e) {
                    throw new IllegalStateException(e);
                }
            }));
        }
        start.countDown();
        for (CompletableFuture<Void> thread : running) {
            thread.get(120, TimeUnit.SECONDS);
        }
    }

    // Every third run rolls back.
    private static boolean rollsBack(int thread, int round) {
        return (thread + round) % 3 == 0;
    }

    @Test
    void concurrentRunsKeepTheirOwnOutcome() throws Exception {
        Path database = directory.resolve("store.db");
        TreeSet<String> committed = new TreeSet<>();
        try (JdbcTransactionStore store = JdbcTransactionStore.sqlite(database)) {
            TransactionStore.Run setup = store.begin("SETUP");
            try (Statement statement = setup.connection().createStatement()) {
                statement.execute("CREATE TABLE work (id VARCHAR(64))");
            }
            setup.commit();
            together((thread, round) -> {
                String id = "T" + thread + "-" + round;
                TransactionStore.Run run = store.begin(id);
                try (PreparedStatement insert = run.connection().prepareStatement(
                        "INSERT INTO work VALUES (?)")) {
                    insert.setString(1, id);
                    insert.executeUpdate();
                }
                if (rollsBack(thread, round)) {
                    run.rollback();
                } else {
                    run.commit();
                    synchronized (committed) {
                        committed.add(id);
                    }
                }
            });
        }
        try (JdbcTransactionStore reopened = JdbcTransactionStore.sqlite(database)) {
            TransactionStore.Run reading = reopened.begin("READING");
            TreeSet<String> work = new TreeSet<>();
            try (Statement statement = reading.connection().createStatement();
                    ResultSet rows = statement.executeQuery("SELECT id FROM work")) {
                while (rows.next()) {
                    work.add(rows.getString(1));
                }
            } finally {
                reading.rollback();
            }
            assertEquals(committed, work, "the work of the runs that committed, and only theirs");
            for (int thread = 0; thread < THREADS; thread++) {
                for (int round = 0; round < ROUNDS; round++) {
                    String id = "T" + thread + "-" + round;
                    assertEquals(!rollsBack(thread, round), reopened.isCommitted(id), id);
                }
            }
        }
    }

    @Test
    void concurrentPutsAndRemovesAreKept() throws Exception {
        Path file = directory.resolve("outbox.db");
        TreeSet<String> kept = new TreeSet<>();
        try (Outbox outbox = SqliteOutbox.open(file)) {
            together((thread, round) -> {
                Unit unit = outbox.put(Unit.builder()
                        .call("Z_NOTE", c -> c.setInt("N", thread)).build());
                if (rollsBack(thread, round)) {
                    synchronized (kept) {
                        kept.add(unit.transactionId());
                    }
                } else {
                    outbox.remove(unit.transactionId());
                }
            });
        }
        try (Outbox reopened = SqliteOutbox.open(file)) {
            TreeSet<String> pending = new TreeSet<>();
            reopened.pending().forEach(unit -> pending.add(unit.transactionId()));
            assertEquals(kept, pending);
        }
    }

    @Test
    void anOutboxIsOpenInOneProcessAtATime() throws Exception {
        Path file = directory.resolve("outbox.db");
        try (Outbox outbox = SqliteOutbox.open(file)) {
            assertEquals(List.of(), outbox.pending());
            IOException refused = assertThrows(IOException.class, () -> SqliteOutbox.open(file));
            assertTrue(refused.getMessage().contains("is open already"), refused.getMessage());
            Process other = new ProcessBuilder(System.getProperty("test.java", "java"),
                    "-Dorg.sqlite.lib.path=" + System.getProperty("org.sqlite.lib.path"), "-cp",
                    System.getProperty("test.classpath"), OutboxOpener.class.getName(),
                    file.toString()).redirectErrorStream(true).start();
            String said = new String(other.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            assertTrue(other.waitFor(60, TimeUnit.SECONDS));
            assertTrue(said.contains("is open already"), said);
        }
        try (Outbox reopened = SqliteOutbox.open(file)) {
            assertEquals(List.of(), reopened.pending(), "open again once closed");
        }
    }
}
