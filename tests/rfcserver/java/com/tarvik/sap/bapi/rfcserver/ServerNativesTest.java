package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcText;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;

/** The natives of RfcServer and RfcServerThread, driven one by one from a server thread. */
class ServerNativesTest {
    private static final int SLOT_SIZE = 40;  // mark, thread, handle, env, object
    private static final long WAIT = TimeUnit.MINUTES.toSeconds(2);

    @TempDir
    Path directory;

    private JniSettings settings;
    private Path portFile;

    @BeforeEach
    void configure() throws Exception {
        settings = new JniSettings();
        portFile = directory.resolve("port");
        configureServer("Z_PING");
    }

    private void configureServer(String module) throws JRfcJniException {
        for (String argument : List.of("-h127.0.0.1", "-p0", "-f" + portFile, "-t120")) {
            RfcServer.addAcceptArgument(argument);
        }
        RfcServer.addModule(module, "answers");
    }

    @AfterEach
    void cleanup() {
        RfcServer.cleanup();
        settings.close();
    }

    /** A server thread that runs the test's steps on itself, as the natives require. */
    static final class ServerThread extends RfcServerThread {
        interface Step<T> {
            T run(ServerThread thread) throws Exception;
        }

        interface Handler {
            void execute(ServerThread thread, String function) throws Exception;
        }

        private final java.util.concurrent.LinkedBlockingQueue<Runnable> steps =
                new java.util.concurrent.LinkedBlockingQueue<>();
        volatile Handler handler = (thread, function) -> { };
        volatile int checkResult;
        volatile int awaitResult;
        final AtomicInteger executed = new AtomicInteger();
        final AtomicInteger awaited = new AtomicInteger();

        ServerThread() {
            super("test-server", 1);
            setDaemon(true);
            start();
        }

        @Override
        public void run() {
            try {
                for (;;) {
                    steps.take().run();
                }
            } catch (InterruptedException e) {
                // The test is over.
            }
        }

        <T> CompletableFuture<T> submit(Step<T> step) {
            CompletableFuture<T> result = new CompletableFuture<>();
            steps.add(() -> {
                try {
                    result.complete(step.run(this));
                } catch (Throwable e) {
                    result.completeExceptionally(e);
                }
            });
            return result;
        }

        <T> T call(Step<T> step) throws Exception {
            return await(submit(step));
        }

        @Override
        protected void execute(byte[] function) throws JRfcJniException {
            executed.incrementAndGet();
            try {
                handler.execute(this, RfcText.text(function));
            } catch (JRfcJniException | RuntimeException e) {
                throw e;
            } catch (Exception e) {
                throw new IllegalStateException(e);
            }
        }

        @Override
        protected int checkTransactionId(byte[] transactionId) {
            return checkResult;
        }

        @Override
        protected int awaitCommits() {
            awaited.incrementAndGet();
            return awaitResult;
        }
    }

    static <T> T await(CompletableFuture<T> future) throws Exception {
        try {
            return future.get(WAIT, TimeUnit.SECONDS);
        } catch (java.util.concurrent.ExecutionException e) {
            if (e.getCause() instanceof Exception cause) {
                throw cause;
            }
            throw e;
        }
    }

    private int port() throws Exception {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT);
        while (!Files.exists(portFile) && System.nanoTime() < deadline) {
            Thread.sleep(5);
        }
        return Integer.parseInt(Files.readString(portFile, StandardCharsets.US_ASCII).trim());
    }

    /** The thread accepts a client connection; returns its slot. */
    private long accept(ServerThread thread, Fixtures.Client[] client) throws Exception {
        CompletableFuture<Long> slot = thread.submit(t -> t.init_n());
        client[0] = new Fixtures.Client(port());
        long value = await(slot);
        assertNotEquals(0, value);
        return value;
    }

    private static JRfcJniException bridgeFailure(Executable call, String kind, String... details) {
        JRfcJniException e = assertThrows(JRfcJniException.class, call);
        assertEquals(kind, e.getKind());
        assertArrayEquals(details, e.getDetails());
        return e;
    }

    @Test
    void aLongThatIsNotASlotIsRefusedWithoutBeingRead() throws Exception {
        RfcServer.start(2);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        try (RfcParameter list = new RfcParameter(1);
                RfcTableParameter tables = new RfcTableParameter(0)) {
            for (long bad : new long[] {0, 8, slot + 1, slot - 4, slot + 2 * SLOT_SIZE,
                    slot - SLOT_SIZE, Long.MAX_VALUE, -slot}) {
                List<Executable> calls = List.of(
                        () -> thread.call(t -> t.dispatch_n(bad, 1)),
                        () -> thread.call(t -> {
                            t.getData_n(bad, list.handle(), tables.handle());
                            return null;
                        }),
                        () -> thread.call(t -> {
                            t.sendData_n(bad, list.handle(), tables.handle());
                            return null;
                        }),
                        () -> thread.call(t -> {
                            t.raise_n(bad, RfcText.terminated("X"));
                            return null;
                        }),
                        () -> thread.call(t -> {
                            t.raiseTables_n(bad, RfcText.terminated("X"), tables.handle());
                            return null;
                        }),
                        () -> thread.call(t -> t.getRfcAttributes_n(bad)),
                        () -> thread.call(t -> t.next_n(bad, 1, ByteBuffer.allocateDirect(32), -1)),
                        () -> thread.call(t -> t.answer_n(bad, 0)),
                        () -> thread.call(t -> {
                            t.close_n(bad);
                            return null;
                        }));
                for (Executable call : calls) {
                    bridgeFailure(call, "JniUnexpectedException", "RFC_SERVER_INVALID_CONNECTION",
                            "getConnectionFromLong()");
                }
            }
            // The names of the calls handed out go to a direct buffer of 32 bytes.
            for (ByteBuffer names : new ByteBuffer[] {ByteBuffer.allocateDirect(31),
                    ByteBuffer.allocate(32), null}) {
                JRfcJniException e = assertThrows(JRfcJniException.class,
                        () -> thread.call(t -> t.next_n(slot, 1, names, -1)));
                assertEquals("IllegalArgument2", e.getKind());
            }
            // The second slot of the array is a slot, though free.
            assertEquals(0, (int) thread.call(t -> {
                t.close_n(slot + SLOT_SIZE);
                return 0;
            }));
        }
        // A second start replaces the array: the old slot is dead.
        RfcServer.start(1);
        bridgeFailure(() -> thread.call(t -> t.dispatch_n(slot, 1)), "JniUnexpectedException",
                "RFC_SERVER_INVALID_CONNECTION", "getConnectionFromLong()");
        RfcServer.cleanup();
        bridgeFailure(() -> thread.call(t -> t.dispatch_n(slot, 1)), "JniUnexpectedException",
                "RFC_SERVER_NOT_INITIALIZED", "RfcServerThread.dispatch_n()");
        bridgeFailure(() -> thread.call(t -> t.init_n()), "JniUnexpectedException",
                "RFC_SERVER_NOT_INITIALIZED", "RfcServerThread.init_n()");
        client[0].close();
        thread.interrupt();
    }

    /**
     * A failed accept (an argument the layer does not know) and a failed module installation (a
     * name one character too long) are both reported with texts read under the global monitor:
     * while the test holds it, init_n waits.
     */
    @Test
    void initReadsTheTextsOfItsFailuresUnderTheGlobalMonitor() throws Exception {
        record Failure(String acceptArgument, String module, String function, String key) {
        }
        for (Failure failure : List.of(
                new Failure("-xbad", "Z_PING", "RfcAccept", ""),
                new Failure("-t120", "Z_" + "N".repeat(29), "RfcInstallFunction",
                        "RFC_INVALID_NAME"))) {
            RfcServer.cleanup();
            configureServer(failure.module());
            RfcServer.addAcceptArgument(failure.acceptArgument());
            RfcServer.start(1);
            ServerThread thread = new ServerThread();
            CompletableFuture<Long> init;
            Fixtures.Client client = null;
            synchronized (settings) {
                init = thread.submit(t -> t.init_n());
                if (failure.module().length() > 30) {
                    client = new Fixtures.Client(port());
                }
                awaitBlockedOn(thread, init);
            }
            JRfcJniException e = assertThrows(JRfcJniException.class, () -> await(init),
                    failure.function());
            assertTrue(e.isRfcError());
            assertEquals(failure.function(), e.getFunctionName());
            if (!failure.key().isEmpty()) {
                assertEquals(failure.key(), e.getKey());
            }
            assertTrue(!e.getRfcMessage().isEmpty(), "the layer's text is reported");
            if (client != null) {
                client.close();
            }
            thread.interrupt();
        }
    }

    private static void awaitBlockedOn(Thread thread, CompletableFuture<?> step)
            throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT);
        while (thread.getState() != Thread.State.BLOCKED) {
            assertTrue(!step.isDone(), "finished without waiting for the global monitor");
            assertTrue(System.nanoTime() < deadline, "never waited for the global monitor");
            Thread.sleep(1);
        }
    }

    @Test
    void listenGivesThePortAtOnceAndKeepsAClientAlreadyThereForTheFirstInit() throws Exception {
        RfcServer.start(1);
        int port = RfcServer.listen();
        assertEquals(port(), port);
        Fixtures.Client client = new Fixtures.Client(port);
        // No thread accepts yet: listening again meets the client and keeps it.
        assertEquals(port, RfcServer.listen());
        ServerThread thread = new ServerThread();
        long slot = await(thread.submit(t -> t.init_n()));
        assertNotEquals(0, slot);
        CompletableFuture<Integer> served = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
        assertEquals(0, client.call("Z_PING", null, null, null));
        assertEquals(7, (int) await(served));
        assertEquals(1, thread.executed.get());
        thread.call(t -> {
            t.close_n(slot);
            return null;
        });
        client.close();
        thread.interrupt();
    }

    @Test
    void withEverySlotAcceptedInitFindsNoneAndRaisesNothing() throws Exception {
        RfcServer.start(0);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        assertEquals(0L, (long) thread.call(t -> t.init_n()));
        thread.call(t -> {
            t.close_n(slot);
            t.close_n(slot);
            return null;
        });
        client[0].close();
        thread.interrupt();
    }

    @Test
    void dispatchServesWhatIsReadyThenReturnsSevenAndOneOnShutdown() throws Exception {
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        List<String> names = new java.util.concurrent.CopyOnWriteArrayList<>();
        thread.handler = (t, function) -> {
            names.add(function);
            byte[] attributes = t.getRfcAttributes_n(slot);
            assertEquals(554, attributes.length);
            assertEquals('S', attributes[296]);
            try (RfcParameter out = new RfcParameter(1);
                    RfcTableParameter none = new RfcTableParameter(0)) {
                out.setChar("ANSWER", 4, "PONG");
                t.sendData_n(slot, out.handle(), none.handle());
            }
        };
        CompletableFuture<Integer> served = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
        try (RfcParameter answer = new RfcParameter(1)) {
            answer.export("ANSWER", com.tarvik.sap.bapi.jni.RfcType.CHAR, 4);
            int code = client[0].call("Z_PING", null, answer, null);
            if (code != 0) {
                await(served);
            }
            assertEquals(0, code);
            assertEquals("PONG", answer.getText("ANSWER"));
        }
        assertEquals(7, (int) await(served));
        assertEquals(List.of("Z_PING"), names);

        CompletableFuture<Integer> waiting = thread.submit(t -> t.dispatch_n(slot, 1));
        RfcServer.requestShutdown();
        assertEquals(1, (int) await(waiting));
        client[0].close();
        thread.interrupt();
    }

    @Test
    void serveWaitsForEachNextRequestInOneCallUntilShutdown() throws Exception {
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        CompletableFuture<Integer> serving = thread.submit(t -> t.serve_n(slot, 1));
        for (int call = 1; call <= 2; call++) {
            assertEquals(0, client[0].call("Z_PING", null, null, null));
            // Longer than the wait: serve_n waits again where dispatch_n would have returned.
            Thread.sleep(1500);
            assertFalse(serving.isDone(), "serve_n returned after call " + call);
        }
        assertEquals(2, thread.executed.get());
        RfcServer.requestShutdown();
        assertEquals(1, (int) await(serving));
        client[0].close();
        thread.interrupt();
    }

    @Test
    void aThrowingExecuteEndsTheDispatchAndTheCallerIsToldItFailed() throws Exception {
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        IllegalStateException thrown = new IllegalStateException("module bug");
        thread.handler = (t, function) -> {
            throw thrown;
        };
        CompletableFuture<Integer> dispatch = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
        assertEquals(1, client[0].call("Z_PING", null, null, null));
        IllegalStateException e = assertThrows(IllegalStateException.class, () -> await(dispatch));
        assertSame(thrown, e);
        assertEquals(1, thread.executed.get());

        // The connection serves the next request in the next dispatch.
        thread.handler = (t, function) -> { };
        CompletableFuture<Integer> next = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
        assertEquals(0, client[0].call("Z_PING", null, null, null));
        assertEquals(7, (int) await(next));
        client[0].close();
        thread.interrupt();
    }

    /** The thread serves one connection through serveConnection, with the client connected. */
    private CompletableFuture<Integer> serveConnection(ServerThread thread,
            Fixtures.Client[] client) throws Exception {
        CompletableFuture<Integer> serving = thread.submit(t -> t.serveConnection());
        client[0] = new Fixtures.Client(port());
        return serving;
    }

    /**
     * A plain call is handed out to the thread, which reads and answers it through the same
     * natives as inside a dispatch; a transactional call is dispatched inside next_n, through
     * the upcalls. The serving ends at shutdown.
     */
    @Test
    void serveConnectionServesCallsHandedOutAndTransactionalOnesUntilShutdown() throws Exception {
        RfcServer.enableTransactionControl();
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        List<String> names = new java.util.concurrent.CopyOnWriteArrayList<>();
        thread.handler = (t, function) -> {
            names.add(function);
            try (RfcParameter in = new RfcParameter(1);
                    RfcParameter out = new RfcParameter(1);
                    RfcTableParameter none = new RfcTableParameter(0)) {
                in.export("TEXT", com.tarvik.sap.bapi.jni.RfcType.CHAR, 4);
                t.getData(in, none);
                out.setChar("ANSWER", 4, in.getText("TEXT") + "!");
                t.sendData(out, none);
            }
        };
        Fixtures.Client[] client = new Fixtures.Client[1];
        CompletableFuture<Integer> serving = serveConnection(thread, client);
        try (RfcParameter text = new RfcParameter(1); RfcParameter answer = new RfcParameter(1)) {
            answer.export("ANSWER", com.tarvik.sap.bapi.jni.RfcType.CHAR, 4);
            for (String sent : List.of("A", "BC", "DEF")) {
                text.setChar("TEXT", 4, sent);
                assertEquals(0, client[0].call("Z_PING", text, answer, null));
                assertEquals(sent + "!", answer.getText("ANSWER"));
            }
            String tid = ClientHooks.createTransactionId(client[0].handle);
            assertEquals(0, ClientHooks.indirectCall(client[0].handle, "Z_PING", text.handle(),
                    0, tid));
        }
        assertEquals(List.of("Z_PING", "Z_PING", "Z_PING", "Z_PING"), names);
        RfcServer.requestShutdown();
        // 1 when the shutdown ends the wait, 0 when it is seen right after the last request.
        int code = await(serving);
        assertTrue(code == 1 || code == 0, "serveConnection ended with " + code);
        client[0].close();
        thread.interrupt();
    }

    @Test
    void aThrowingExecuteOfAHandedOutCallIsAnsweredAsFailedAndEndsTheConnection()
            throws Exception {
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        IllegalStateException thrown = new IllegalStateException("module bug");
        thread.handler = (t, function) -> {
            throw thrown;
        };
        Fixtures.Client[] client = new Fixtures.Client[1];
        CompletableFuture<Integer> serving = serveConnection(thread, client);
        assertEquals(1, client[0].call("Z_PING", null, null, null));
        assertEquals("RFC_SERVER_FAILURE", ClientHooks.lastErrorKey());
        assertSame(thrown, assertThrows(IllegalStateException.class, () -> await(serving)));
        assertNotEquals(0, client[0].call("Z_PING", null, null, null), "the connection is closed");
        assertEquals(1, thread.executed.get());
        client[0].close();
        thread.interrupt();
    }

    @Test
    void checkTransactionIdDecidesWhetherTheModuleRuns() throws Exception {
        RfcServer.enableTransactionControl();
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        thread.checkResult = 1;
        CompletableFuture<Integer> dispatch = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
        String tid = ClientHooks.createTransactionId(client[0].handle);
        assertEquals(0, ClientHooks.indirectCall(client[0].handle, "Z_PING", 0, 0, tid));
        assertEquals(7, (int) await(dispatch));
        assertEquals(0, thread.executed.get());
        client[0].close();
        thread.interrupt();
    }

    // Calls sent back to back through Connection.indirectCalls are answered each as indirectCall
    // would be, behind one awaitCommits; one that fails closes the connection unanswered.
    @Test
    void pipelinedCallsAreAnsweredBehindOneAwaitCommits() throws Exception {
        RfcServer.enableTransactionControl();
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        CompletableFuture<Long> accepted = thread.submit(t -> t.init_n());
        try (Connection connection = new Connection()) {
            connection.open("HOST=127.0.0.1 PORT=" + port());
            long slot = await(accepted);
            CompletableFuture<Integer> dispatch =
                    thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
            List<String> ids = List.of(connection.createTransactionId(),
                    connection.createTransactionId(), connection.createTransactionId());
            List<JRfcJniException> outcomes = connection.indirectCalls(ids,
                    List.of("Z_PING", "Z_MISSING", "Z_PING"), new RfcParameter[3],
                    new RfcTableParameter[3]);
            assertEquals(3, outcomes.size());
            assertNull(outcomes.get(0));
            JRfcJniException missing = outcomes.get(1);
            assertEquals("FUNCTION_NOT_FOUND", missing.getKey());
            assertEquals(2, missing.getGroup());
            assertEquals(1, missing.getReturnCode());
            assertEquals("RfcIndirectCallEx", missing.getFunctionName());
            assertNull(outcomes.get(2));
            assertEquals(2, thread.executed.get());
            assertEquals(7, (int) await(dispatch));
            assertEquals(1, thread.awaited.get());

            dispatch = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
            connection.confirmTransactionIds(ids);
            assertEquals(7, (int) await(dispatch));
            assertEquals(1, thread.awaited.get());
            assertThrows(IllegalArgumentException.class,
                    () -> connection.confirmTransactionIds(List.of("")));

            thread.awaitResult = 1;
            dispatch = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
            List<String> more = List.of(connection.createTransactionId());
            JRfcJniException lost = assertThrows(JRfcJniException.class,
                    () -> connection.indirectCalls(more, List.of("Z_PING"),
                            new RfcParameter[1], new RfcTableParameter[1]));
            assertEquals("RfcIndirectCalls", lost.getFunctionName());
            assertTrue(lost.getReturnCode() == 3 || lost.getReturnCode() == 6, lost::getMessage);
            assertEquals(3, (int) await(dispatch));
            assertEquals(2, thread.awaited.get());
        }
        thread.interrupt();
    }

    @Test
    void nineModulesAreAllServedAndAcceptArgumentsGoLatestFirst() throws Exception {
        for (int i = 1; i <= 9; i++) {
            RfcServer.addModule("Z_MODULE_" + i, "module " + i);
        }
        // The vector runs from the latest argument to the first, and the RFC layer lets a later
        // argument override an earlier one: the program name given first is the one in force.
        RfcServer.addAcceptArgument("-nFIRST");
        RfcServer.addAcceptArgument("-nSECOND");
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        byte[] attributes = thread.call(t -> t.getRfcAttributes_n(slot));
        assertEquals("FIRST", new String(attributes, 300, 5, StandardCharsets.US_ASCII));
        assertEquals(0, attributes[305]);

        List<String> names = new java.util.concurrent.CopyOnWriteArrayList<>();
        thread.handler = (t, function) -> names.add(function);
        for (String module : List.of("Z_MODULE_9", "Z_MODULE_1", "Z_PING")) {
            CompletableFuture<Integer> dispatch = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
            assertEquals(0, client[0].call(module, null, null, null));
            assertEquals(7, (int) await(dispatch));
        }
        assertEquals(List.of("Z_MODULE_9", "Z_MODULE_1", "Z_PING"), names);
        client[0].close();
        thread.interrupt();
    }

    @Test
    void aSecondStartClosesTheConnectionAndWaitsForTheRunningDispatch() throws Exception {
        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        java.util.concurrent.CountDownLatch inExecute = new java.util.concurrent.CountDownLatch(1);
        java.util.concurrent.CountDownLatch release = new java.util.concurrent.CountDownLatch(1);
        thread.handler = (t, function) -> {
            inExecute.countDown();
            release.await();
        };
        CompletableFuture<Integer> dispatch = thread.submit(t -> t.dispatch_n(slot, (int) WAIT));
        CompletableFuture<Integer> call = CompletableFuture.supplyAsync(
                () -> client[0].call("Z_PING", null, null, null));
        inExecute.await();
        CompletableFuture<Void> restart = CompletableFuture.runAsync(() -> {
            try {
                RfcServer.start(1);
            } catch (JRfcJniException e) {
                throw new IllegalStateException(e);
            }
        });
        // The restart closes the connection first: the caller loses it mid-call.
        int callCode = await(call);
        assertTrue(callCode == 3 || callCode == 6, "the caller lost the connection: " + callCode);
        // The slot array stays while the request runs: the restart cannot have finished.
        assertTrue(!restart.isDone());
        release.countDown();
        int code = await(dispatch);
        assertTrue(code != 0 && code != 7, "the closed connection ends the dispatch: " + code);
        await(restart);
        bridgeFailure(() -> thread.call(t -> t.dispatch_n(slot, 1)), "JniUnexpectedException",
                "RFC_SERVER_INVALID_CONNECTION", "getConnectionFromLong()");
        client[0].close();
        thread.interrupt();
    }

    @Test
    void theShutdownFlagAloneMakesTheServerRecord() throws Exception {
        RfcServer.cleanup();
        RfcServer.requestShutdown();
        // With a record but no slots, init_n finds no free slot instead of raising.
        ServerThread thread = new ServerThread();
        assertEquals(0L, (long) thread.call(t -> t.init_n()));
        thread.interrupt();
    }

    @Test
    void argumentsAreCheckedWithTheirTexts() throws Exception {
        bridgeFailure(() -> RfcServer.setAcceptArgument_n(null), "IllegalArgument2",
                "{byte[] argument = null} - RfcServer.setAcceptArgument(byte[])");
        bridgeFailure(() -> RfcServer.setAcceptArgument_n(new byte[0]), "IllegalArgument2",
                "{byte[] argument = null} - RfcServer.setAcceptArgument(byte[])");
        bridgeFailure(() -> RfcServer.setRfcServerModule_n(null, RfcText.terminated("doc")),
                "IllegalArgument2", "{byte[] name = null} - RfcServer.setRfcModule(byte[], byte[])");
        bridgeFailure(() -> RfcServer.setRfcServerModule_n(RfcText.terminated("Z_X"), null),
                "IllegalArgument2",
                "{byte[] argument = null} - RfcServer.setRfcModule(byte[], byte[])");

        RfcServer.start(1);
        ServerThread thread = new ServerThread();
        Fixtures.Client[] client = new Fixtures.Client[1];
        long slot = accept(thread, client);
        try (RfcTableParameter tables = new RfcTableParameter(0)) {
            bridgeFailure(() -> thread.call(t -> {
                t.raise_n(slot, null);
                return null;
            }), "IllegalArgument2", "{byte[] argument = null} - RfcServerThread.raise_n(long, byte[])");
            bridgeFailure(() -> thread.call(t -> {
                t.raiseTables_n(slot, new byte[0], tables.handle());
                return null;
            }), "IllegalArgument2",
                    "{byte[] argument = null} - RfcServerThread.raiseTables_n(long, byte[], long)");
            bridgeFailure(() -> thread.call(t -> {
                t.getData_n(slot, 0, tables.handle());
                return null;
            }), "JniUnexpectedException", "RFC_SERVER_INVALID_POINTER", "getPointerFromLong()");
            bridgeFailure(() -> thread.call(t -> {
                t.raiseTables_n(slot, RfcText.terminated("X"), 0);
                return null;
            }), "JniUnexpectedException", "RFC_SERVER_INVALID_POINTER", "getPointerFromLong()");
            // Outside a request the RFC layer refuses, and the bridge names the call.
            JRfcJniException e = assertThrows(JRfcJniException.class, () -> thread.call(t -> {
                t.raise_n(slot, RfcText.terminated("X"));
                return null;
            }));
            assertTrue(e.isRfcError());
            assertEquals("RfcRaise", e.getFunctionName());
        }
        client[0].close();
        thread.interrupt();
    }
}
