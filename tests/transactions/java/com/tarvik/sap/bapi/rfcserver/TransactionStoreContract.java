package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.sql.Connection;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import org.junit.jupiter.api.Test;

/**
 * What every {@link TransactionStore} does, whatever keeps its records. A store test extends
 * this with how to open its store and how to crash it.
 */
abstract class TransactionStoreContract {
    /** IDs as callers make them, and with what SQL or a file format might take as its own. */
    private static final List<String> IDS = List.of("0A1B2C3D4E5F60718293A4B5",
            "O'BRIEN;--", "50%_OFF", "\\N", "a\"b");

    /** Opens the store; every call in one test opens the same records. */
    abstract TransactionStore open() throws Exception;

    /**
     * Leaves the records as a crash would while {@code torn} was being recorded after the
     * store's earlier records, closes {@code store} and opens the records again. Returns the
     * store and whether {@code torn} got to be complete before the crash.
     */
    abstract Reopened crashWhileRecording(TransactionStore store, String torn) throws Exception;

    record Reopened(TransactionStore store, boolean tornIsComplete) {
    }

    private final boolean keepsADatabase;
    private final boolean sharedByProcesses;

    /**
     * @param keepsADatabase whether the store keeps a database that the work of a run can join
     * @param sharedByProcesses whether several processes may open the same records at once
     */
    TransactionStoreContract(boolean keepsADatabase, boolean sharedByProcesses) {
        this.keepsADatabase = keepsADatabase;
        this.sharedByProcesses = sharedByProcesses;
    }

    @Test
    void recordsSurviveReopeningAndConfirmedOnesAreForgotten() throws Exception {
        try (TransactionStore store = open()) {
            for (String id : IDS) {
                store.committed(id);
            }
            store.confirmed(IDS.get(1));
            store.confirmed("NEVER-COMMITTED");
            store.committed(IDS.get(0));
        }
        try (TransactionStore store = open()) {
            for (String id : IDS) {
                assertEquals(!id.equals(IDS.get(1)), store.isCommitted(id), id);
            }
            assertFalse(store.isCommitted("50%"), "an ID is matched as it is");
            assertFalse(store.isCommitted("NEVER-COMMITTED"));
        }
    }

    @Test
    void aRunRecordsItsIdWhenItCommitsAndNotWhenItRollsBack() throws Exception {
        try (TransactionStore store = open()) {
            for (boolean commit : new boolean[] {false, true}) {
                TransactionStore.Run run = store.begin(IDS.get(0));
                assertNotNull(run, "the ID is free");
                if (commit) {
                    run.commit();
                } else {
                    run.rollback();
                }
                assertEquals(commit, store.isCommitted(IDS.get(0)));
            }
            assertNull(store.begin(IDS.get(0)), "a committed ID is not run again");
            store.confirmed(IDS.get(0));
            assertFalse(store.isCommitted(IDS.get(0)));
        }
    }

    @Test
    void workThroughTheRunsConnectionCommitsAndRollsBackWithTheId() throws Exception {
        try (TransactionStore store = open()) {
            TransactionStore.Run plain = store.begin("PLAIN");
            if (!keepsADatabase) {
                assertThrows(UnsupportedOperationException.class, plain::connection);
                plain.rollback();
                return;
            }
            try (Statement statement = plain.connection().createStatement()) {
                statement.execute("CREATE TABLE work (id VARCHAR(64))");
            }
            plain.commit();
            for (boolean commit : new boolean[] {false, true}) {
                TransactionStore.Run run = store.begin("WORK");
                Connection connection = run.connection();
                try (Statement statement = connection.createStatement()) {
                    statement.execute("INSERT INTO work VALUES ('done')");
                }
                // The run ends the transaction, not the module.
                assertThrows(SQLException.class, connection::commit);
                assertThrows(SQLException.class, connection::close);
                assertThrows(SQLException.class, () -> connection.setAutoCommit(true));
                if (commit) {
                    run.commit();
                } else {
                    run.rollback();
                }
                assertEquals(commit ? 1 : 0, rows(store), "the work follows the ID");
                assertEquals(commit, store.isCommitted("WORK"));
            }
        }
    }

    private static int rows(TransactionStore store) throws Exception {
        TransactionStore.Run run = store.begin("COUNT");
        try (Statement statement = run.connection().createStatement();
                ResultSet result = statement.executeQuery("SELECT COUNT(*) FROM work")) {
            result.next();
            return result.getInt(1);
        } finally {
            run.rollback();
        }
    }

    @Test
    void commitsMadeWithoutWaitingAreKeptOnceAwaitedAndSeenAtOnce() throws Exception {
        List<String> ids = List.of("LATER-1", "LATER-2", "LATER-3");
        try (TransactionStore store = open()) {
            List<TransactionStore.PendingCommit> pending = new ArrayList<>();
            for (String id : ids) {
                pending.add(store.begin(id).commitWithoutWaiting());
                assertNull(store.begin(id), id + " is committed before it is on disk");
            }
            TransactionStore.Run undone = store.begin("UNDONE");
            undone.rollback();
            for (TransactionStore.PendingCommit commit : pending) {
                commit.awaitDisk();
            }
            pending.get(0).awaitDisk(); // once more: it stays on disk
        }
        try (TransactionStore store = open()) {
            for (String id : ids) {
                assertTrue(store.isCommitted(id), id);
            }
            assertFalse(store.isCommitted("UNDONE"));
        }
    }

    @Test
    void aSecondRunOfAnIdWaitsForTheFirstAndFollowsItsOutcome() throws Exception {
        assumeTrue(sharedByProcesses, "one process holds the records");
        try (TransactionStore first = open(); TransactionStore second = open()) {
            for (boolean commit : new boolean[] {false, true}) {
                TransactionStore.Run run = first.begin("SHARED");
                CompletableFuture<TransactionStore.Run> resend =
                        CompletableFuture.supplyAsync(() -> begin(second, "SHARED"));
                assertThrows(TimeoutException.class,
                        () -> resend.get(300, TimeUnit.MILLISECONDS), "the resend waits");
                if (commit) {
                    run.commit();
                } else {
                    run.rollback();
                }
                TransactionStore.Run after = resend.get(20, TimeUnit.SECONDS);
                assertEquals(commit, after == null, "the resend runs only if the first did not");
                if (after != null) {
                    after.rollback();
                }
            }
        }
    }

    @Test
    void storesOpenedAtOnceOnNewRecordsAllOpen() throws Exception {
        assumeTrue(sharedByProcesses, "one process holds the records");
        List<CompletableFuture<TransactionStore>> opening = new ArrayList<>();
        CountDownLatch start = new CountDownLatch(1);
        for (int i = 0; i < 6; i++) {
            opening.add(CompletableFuture.supplyAsync(() -> {
                try {
                    start.await();
                    return open();
                } catch (Exception e) {
                    throw new IllegalStateException(e);
                }
            }));
        }
        start.countDown();
        for (CompletableFuture<TransactionStore> store : opening) {
            store.get(60, TimeUnit.SECONDS).close();
        }
    }

    private static TransactionStore.Run begin(TransactionStore store, String id) {
        try {
            return store.begin(id);
        } catch (Exception e) {
            throw new IllegalStateException(e);
        }
    }

    @Test
    void aRecordTornByACrashIsNotHalfThereAndNothingBeforeItIsLost() throws Exception {
        TransactionStore store = open();
        store.committed(IDS.get(0));
        store.committed(IDS.get(1));
        store.confirmed(IDS.get(1));
        Reopened reopened = crashWhileRecording(store, "TORN");
        try (TransactionStore after = reopened.store()) {
            assertTrue(after.isCommitted(IDS.get(0)));
            assertFalse(after.isCommitted(IDS.get(1)));
            assertEquals(reopened.tornIsComplete(), after.isCommitted("TORN"));
            after.committed(IDS.get(2));
            assertTrue(after.isCommitted(IDS.get(2)), "the store works after the crash");
        }
    }
}
