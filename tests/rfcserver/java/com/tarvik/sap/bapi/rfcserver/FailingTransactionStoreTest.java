package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.RfcParameter;
import java.io.IOException;
import java.util.HashSet;
import java.util.Set;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * A transaction store that cannot record (a full or broken disk) fails the transactional call:
 * the client is told, and sending the transaction again once the store works runs it.
 */
class FailingTransactionStoreTest {
    /** Keeps IDs in memory; throws from the step named in {@code failing} while it is set. */
    private static final class BrokenStore implements TransactionStore {
        private final Set<String> committed = new HashSet<>();
        volatile String failing;

        private void maybeFail(String step) throws IOException {
            if (step.equals(failing)) {
                throw new IOException("No space left on device");
            }
        }

        @Override
        public synchronized boolean isCommitted(String transactionId) throws IOException {
            maybeFail("check");
            return committed.contains(transactionId);
        }

        @Override
        public synchronized void committed(String transactionId) throws IOException {
            maybeFail("commit");
            committed.add(transactionId);
        }

        @Override
        public synchronized void confirmed(String transactionId) {
            committed.remove(transactionId);
        }

        @Override
        public void close() {
        }
    }

    @ParameterizedTest
    @CsvSource({"commit, RFC_COMMIT_FAILED, 1", "check, RFC_TRANSACTION_CHECK, 0"})
    void aStoreThatThrowsFailsTheCallAndTheResendRuns(String step, String key, int runsOnFailure)
            throws Exception {
        AtomicInteger runs = new AtomicInteger();
        BrokenStore store = new BrokenStore();
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Fixtures.echo(runs))
                .transactionStore(store)
                .start();
                Fixtures.Client client = new Fixtures.Client(server.port());
                RfcParameter arguments = Fixtures.echoArguments(1)) {
            String tid = ClientHooks.createTransactionId(client.handle);
            store.failing = step;
            assertEquals(1, ClientHooks.indirectCall(client.handle, "Z_ECHO", arguments.handle(),
                    0, tid));
            assertEquals(key, ClientHooks.lastErrorKey());
            assertEquals(runsOnFailure, runs.get());
            assertTrue(server.failures().stream().anyMatch(e -> e instanceof IOException));

            store.failing = null;
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_ECHO", arguments.handle(),
                    0, tid));
            assertEquals(runsOnFailure + 1, runs.get());
            assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_ECHO", arguments.handle(),
                    0, tid));
            assertEquals(runsOnFailure + 1, runs.get());
            assertEquals(0, ClientHooks.confirm(client.handle, tid));
        }
    }
}
