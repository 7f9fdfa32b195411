package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import java.nio.file.Path;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The server commits a transaction without waiting for the disk and answers it only once the
 * commit is there: a caller never hears OK for a commit a crash could undo.
 */
class DiskBeforeAnswerTest {
    @TempDir
    Path directory;

    private final AtomicInteger runs = new AtomicInteger();
    private final CountDownLatch onDisk = new CountDownLatch(1);
    private volatile boolean diskFails;

    private FunctionModule counting() {
        return FunctionModule.named("Z_COUNT").implementation(call -> runs.incrementAndGet())
                .build();
    }

    /** The file store, whose commits reach the disk when the test lets them. */
    private TransactionStore gated(TransactionStore store) {
        return new DelegatingStore(store) {
            @Override
            public Run begin(String transactionId) throws IOException {
                Run run = store.begin(transactionId);
                return run == null ? null : new DelegatingRun(run) {
                    @Override
                    public PendingCommit commitWithoutWaiting() throws IOException {
                        run.commit();
                        return () -> {
                            try {
                                onDisk.await();
                            } catch (InterruptedException e) {
                                throw new IOException(e);
                            }
                            if (diskFails) {
                                throw new IOException("the disk is gone");
                            }
                        };
                    }
                };
            }
        };
    }

    private RfcFunctionServer server() throws Exception {
        return RfcFunctionServer.builder().module(counting()).threads(2)
                .transactionStore(gated(new FileTransactionStore(directory.resolve("ids.log"))))
                .start();
    }

    private static CompletableFuture<Integer> send(Fixtures.Client client, String tid) {
        return CompletableFuture.supplyAsync(
                () -> ClientHooks.indirectCall(client.handle, "Z_COUNT", 0, 0, tid));
    }

    @Test
    void theAnswerWaitsUntilTheCommitIsOnDisk() throws Exception {
        try (RfcFunctionServer server = server();
                Fixtures.Client client = new Fixtures.Client(server.port())) {
            CompletableFuture<Integer> sent = send(client, "DISK-1");
            assertThrows(TimeoutException.class, () -> sent.get(300, TimeUnit.MILLISECONDS),
                    "no answer before the disk");
            assertEquals(1, runs.get(), "the module ran and its commit is made");
            onDisk.countDown();
            assertEquals(0, sent.get(30, TimeUnit.SECONDS));
        }
    }

    @Test
    void aCommitThatMissesTheDiskIsNotAnsweredAndItsResendIsAnsweredAsDone() throws Exception {
        diskFails = true;
        onDisk.countDown();
        try (RfcFunctionServer server = server()) {
            try (Fixtures.Client client = new Fixtures.Client(server.port())) {
                assertNotEquals(0, send(client, "DISK-2").get(30, TimeUnit.SECONDS),
                        "the connection closes without an answer");
            }
            assertFalse(server.failures().isEmpty(), "the failure is kept");
            diskFails = false;
            try (Fixtures.Client client = new Fixtures.Client(server.port())) {
                assertEquals(0, send(client, "DISK-2").get(30, TimeUnit.SECONDS));
            }
            assertEquals(1, runs.get(), "run once");
        }
    }
}
