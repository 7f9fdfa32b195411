package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcText;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import com.tarvik.sap.bapi.units.Unit;
import com.tarvik.sap.bapi.units.UnitCall;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Deque;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;

/**
 * An RFC server whose function modules are Java code. It accepts connections on the loopback
 * interface and serves them on as many threads as asked, each thread one connection at a time,
 * until it is closed.
 *
 * <pre>{@code
 * try (RfcFunctionServer server = RfcFunctionServer.builder()
 *         .module(echo)
 *         .threads(4)
 *         .start()) {
 *     // clients connect with "HOST=127.0.0.1 PORT=" + server.port()
 * }
 * }</pre>
 *
 * <p>Transactional calls are executed at most once per transaction ID: the ID is recorded as
 * committed in a {@link TransactionStore} once the module has run without an exception, and a
 * call that brings a recorded ID again is answered without running the module. By default the
 * IDs are kept in an SQLite {@link JdbcTransactionStore} ({@code rfcserver-transactions.db}
 * in the working directory; a {@link FileTransactionStore}, {@code rfcserver-transactions.log},
 * while the SQLite driver is not on the class path), so this holds across a crash and restart
 * of the server. Work that must
 * not be done twice should be made durable no earlier than the module's return, or, with a
 * {@link JdbcTransactionStore}, written through {@link ServerCall#transaction()}: then it
 * commits together with the ID and is done exactly once.
 *
 * <p>The RFC server is process-wide: one {@code RfcFunctionServer} runs at a time, and
 * starting a second while one runs fails with an {@link IllegalStateException} that says so.
 *
 * <p>A running server is the MBean {@code com.tarvik.sap.bapi:type=Server,name=<program>}
 * ({@link RfcFunctionServerMXBean}), and logs through {@code System.Logger}
 * {@code com.tarvik.sap.bapi.rfcserver.RfcFunctionServer}: start and stop (INFO), modules that
 * failed (ERROR), calls slower than {@link Builder#slowCallThreshold} (WARNING), ABAP
 * exceptions (DEBUG).
 */
public final class RfcFunctionServer implements AutoCloseable {
    /** The ABAP exception that answers a call whose implementation threw something else. */
    public static final String SYSTEM_FAILURE = "SYSTEM_FAILURE";
    /** The ABAP exception that answers a call of a module this server does not know. */
    public static final String FUNCTION_NOT_FOUND = "FUNCTION_NOT_FOUND";
    // The longest failure message a caller receives, within the layer's 512 bytes in Latin 1.
    static final int MAX_FAILURE_TEXT = 500;
    /** The ABAP exception that answers a unit sent without a transaction ID. */
    public static final String UNIT_NOT_TRANSACTIONAL = "UNIT_NOT_TRANSACTIONAL";
    /** The ABAP exception that answers a unit whose compact form is not intact. */
    public static final String UNIT_GARBLED = "UNIT_GARBLED";
    /** The ABAP exception that answers a queued unit when the store keeps no database. */
    public static final String QUEUE_NEEDS_DATABASE = "QUEUE_NEEDS_DATABASE";
    /** The ABAP exception that answers a queued unit when the database cannot be reached. */
    public static final String QUEUE_UNAVAILABLE = "QUEUE_UNAVAILABLE";
    /**
     * The ABAP exception that answers a queued unit while a unit before it in its queue failed
     * and waits for an operator ({@link JdbcTransactionStore#stoppedQueues()}).
     */
    public static final String QUEUE_STOPPED = "QUEUE_STOPPED";
    // The RFC layer's refusal of a call that does not fit its function's interface.
    private static final String INVALID_CALL = "RFC_INVALID_CALL";
    /** How many of the latest failures {@link #failures()} keeps. */
    public static final int RETAINED_FAILURES = 100;

    // Seconds a wait for a connection or a request lasts before shut-down is looked at again.
    private static final int WAIT_SECONDS = 1;
    // The longest hello, read, send or idle wait the layer takes.
    private static final Duration LONGEST_LAYER_WAIT = Duration.ofDays(1);
    // Types whose values the layer pads with blanks rather than zeros.
    private static final Set<Integer> CHARACTER_TYPES =
            Set.of(RfcType.CHAR, RfcType.DATE, RfcType.TIME, RfcType.NUM);

    private final Map<String, FunctionModule> modules;
    private final TransactionStore store;
    private final JniSettings settings;
    private final boolean ownsSettings;
    private final List<Worker> workers = new ArrayList<>();
    private final Failures failures;
    private final ServerMonitor monitor;
    private final AccessControl access;
    private final Duration closeTimeout;
    private volatile boolean stopping;
    private int port;

    private RfcFunctionServer(Builder builder, ServerMonitor monitor)
            throws JRfcJniException, IOException {
        this.monitor = monitor;
        this.access = builder.access;
        this.modules = new LinkedHashMap<>(builder.modules);
        this.settings = builder.settings != null ? builder.settings : new JniSettings();
        this.ownsSettings = builder.settings == null;
        this.failures = new Failures(builder.failureListener);
        this.store = builder.store != null ? builder.store
                : builder.transactionFile != null
                        ? new FileTransactionStore(builder.transactionFile)
                        : JdbcTransactionStore.embeddedDefault();
        this.closeTimeout = builder.closeTimeout;
    }

    public static Builder builder() {
        return new Builder();
    }

    /** The port the server accepts connections on. */
    public int port() {
        return port;
    }

    /**
     * The latest {@link #RETAINED_FAILURES} of what implementations threw besides
     * {@link AbapException} and of what ended a wait for a connection or a request, oldest first.
     * {@link #failureCount()} counts them all; {@link Builder#failureListener} sees each one.
     */
    public List<Throwable> failures() {
        return failures.latest();
    }

    /** How many failures there were since the server started. */
    public long failureCount() {
        return failures.count();
    }

    /**
     * Stops accepting and serving, waits for the server threads and releases the server. Returns
     * within the close timeout whatever clients do: threads still busy with a client by half of
     * it have their connections closed under them.
     */
    @Override
    public void close() {
        if (stopping) {
            return;
        }
        stopping = true;
        long start = System.nanoTime();
        try {
            RfcServer.requestShutdown();
        } catch (JRfcJniException e) {
            failures.add(e);
        }
        long timeout = TimeUnit.NANOSECONDS.convert(closeTimeout);  // saturated: never overflows
        boolean interrupted = awaitWorkers(start + timeout / 2);
        RfcServer.cleanup();
        interrupted |= awaitWorkers(start + timeout);
        try {
            store.close();
        } catch (IOException e) {
            failures.add(e);
        }
        if (ownsSettings) {
            settings.close();
        }
        monitor.stopped();
        if (interrupted) {
            Thread.currentThread().interrupt();
        }
    }

    // Waits for the server threads until the deadline (System.nanoTime); whether interrupted.
    private boolean awaitWorkers(long deadline) {
        boolean interrupted = false;
        for (Worker worker : workers) {
            long left;
            while (worker.isAlive() && (left = deadline - System.nanoTime()) > 0) {
                try {
                    worker.join(Math.max(1, left / 1_000_000));
                } catch (InterruptedException e) {
                    interrupted = true;
                }
            }
        }
        return interrupted;
    }

    private void start(Builder builder) throws JRfcJniException, IOException {
        RfcServer.addAcceptArgument("-h" + builder.host);
        RfcServer.addAcceptArgument("-p" + builder.port);
        Path portDirectory = Files.createTempDirectory("rfcserver");
        Path portFile = portDirectory.resolve("port");
        RfcServer.addAcceptArgument("-f" + portFile);
        RfcServer.addAcceptArgument("-t" + WAIT_SECONDS);
        RfcServer.addAcceptArgument("-n" + builder.program);
        RfcServer.addAcceptArgument("-i" + seconds(builder.helloTimeout));
        RfcServer.addAcceptArgument("-r" + seconds(builder.readTimeout));
        RfcServer.addAcceptArgument("-w" + seconds(builder.sendTimeout));
        RfcServer.addAcceptArgument("-l" + seconds(builder.idleTimeout));
        RfcServer.addAcceptArgument("-c" + builder.maxConnections);
        for (FunctionModule module : modules.values()) {
            RfcServer.addModule(module.name(), module.documentation());
            if (module.functionInterface() != null) {
                RfcServer.declareInterface(module.functionInterface());
            }
        }
        RfcServer.addModule(Unit.CARRIER, "units of work: several calls in one transaction");
        RfcServer.enableTransactionControl();
        RfcServer.start(builder.threads);
        try {
            port = listen();
        } finally {
            // Only listen() reads the file: a server killed later leaves nothing behind.
            Files.deleteIfExists(portFile);
            Files.deleteIfExists(portDirectory);
        }
        for (int i = 0; i < builder.threads; i++) {
            Worker worker = new Worker("rfcserver-" + i);
            worker.setDaemon(true);
            workers.add(worker);
            worker.start();
        }
        monitor.started(port, builder.host, List.copyOf(modules.keySet()), access != null);
    }

    // The port the layer listens on, from the moment it does.
    private static int listen() throws IOException {
        int bound;
        try {
            bound = RfcServer.listen();
        } catch (JRfcJniException e) {
            throw new IOException("the server did not start listening", e);
        }
        if (bound == 0) {
            throw new IOException("the server did not start listening");
        }
        return bound;
    }

    private void serve(Worker worker, String function) throws JRfcJniException {
        ConnectionAttributes connection = worker.connection();
        if (function.equals(Unit.CARRIER)) {
            serveUnit(worker, connection);
            return;
        }
        QueueTurn turn = worker.queueTurn;
        if (turn != null && !turn.runs()) {
            // A unit whose queue refused it at its check: its first call says why.
            worker.raise(turn.refusal());
            return;
        }
        if (worker.caller != null && !worker.caller.admits(worker, connection, function)) {
            return;
        }
        FunctionModule module = modules.get(function);
        if (module == null) {
            worker.raise(FUNCTION_NOT_FOUND);
            return;
        }
        invoke(worker, module, worker.listsOf(module, connection.codePage()),
                new Reply(worker, function));
    }

    /** What a module raised, and so a unit failed of. */
    private record Failure(String function, String exception, String message) {
        /** How a queue stopped by it shows to an operator. */
        String reason() {
            return function + " raised " + exception + (message == null ? "" : ": " + message);
        }
    }

    /** Answers the caller: results, or the exception, which the worker keeps for the unit. */
    private record Reply(Worker worker, String function) implements Answer {
        @Override
        public void returned(RfcParameter exporting, RfcTableParameter tables)
                throws JRfcJniException {
            worker.sendData(exporting, tables);
        }

        @Override
        public void failed(String exception, String message, RfcTableParameter tables)
                throws JRfcJniException {
            worker.failure = new Failure(function, exception, message);
            worker.raiseText(exception, message, tables);
        }
    }

    /** A call inside a carried unit: no results go back; the failure is kept for the unit. */
    private record CarriedCall(Worker worker, String function) implements Answer {
        @Override
        public void returned(RfcParameter exporting, RfcTableParameter tables) {
        }

        @Override
        public void failed(String exception, String message, RfcTableParameter tables) {
            worker.failure = new Failure(function, exception, message);
        }
    }

    /** What becomes of a module's run: its results, or the ABAP exception it ended with. */
    private interface Answer {
        void returned(RfcParameter exporting, RfcTableParameter tables) throws JRfcJniException;

        void failed(String exception, String message, RfcTableParameter tables)
                throws JRfcJniException;
    }

    // Runs a module on its lists, filled with the caller's values.
    private void invoke(Worker worker, FunctionModule module, ModuleLists lists, Answer answer)
            throws JRfcJniException {
        String function = module.name();
        try {
            monitor.serve(function, () -> module.implementation().serve(new ServerCall(function,
                    module.functionInterface(), lists.importing(), lists.exporting(),
                    lists.tables(), worker.run)));
        } catch (com.tarvik.sap.bapi.function.AbapException e) {
            answer.failed(e.key(), e.text(), lists.tableList());
            return;
        } catch (Exception | LinkageError e) {
            failures.add(e);
            answer.failed(SYSTEM_FAILURE, failureText(function, e), lists.tableList());
            return;
        }
        answer.returned(lists.exporting(), lists.tableList());
    }

    // What the caller of a failed module learns: the failure's own message, at most
    // MAX_FAILURE_TEXT characters, never its stack trace.
    static String failureText(String function, Throwable e) {
        String text = "function module " + function + " failed: "
                + (e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName());
        return text.length() <= MAX_FAILURE_TEXT ? text
                : text.substring(0, MAX_FAILURE_TEXT - 3) + "...";
    }

    // Declares a parameter of the module, to be filled by the layer from the request.
    static void declare(FunctionModule.Parameter p, RfcParameter importing)
            throws JRfcJniException {
        if (p.length() > 0) {
            importing.export(p.name(), p.type(), p.length());
        } else {
            importing.export(p.name(), p.type());
        }
    }

    // Fills the module's parameters and tables from a unit's call as the layer fills them from
    // a request: by name, cut or padded to the declared length; one not given stays empty.
    private static void fill(FunctionModule module, UnitCall call, RfcParameter importing,
            Map<String, Table> tables) throws JRfcJniException {
        for (UnitCall.TableValue value : call.tables()) {
            Table table = tables.get(value.name());
            byte[] rows = value.rows();
            int length = value.layout().rowLength();
            for (int at = 0; table != null && at < rows.length; at += length) {
                table.appendRow(Arrays.copyOfRange(rows, at, at + length));
            }
        }
        Map<String, UnitCall.Value> given = new LinkedHashMap<>();
        for (UnitCall.Value value : call.values()) {
            given.putIfAbsent(value.name(), value);
        }
        for (FunctionModule.Parameter p : module.importing()) {
            UnitCall.Value value = given.get(p.name());
            if (value == null) {
                declare(p, importing);
                continue;
            }
            int length = p.length() > 0 ? p.length() : value.length();
            byte[] bytes = Arrays.copyOf(value.bytes(), length);
            if (CHARACTER_TYPES.contains(p.type())) {
                Arrays.fill(bytes, Math.min(value.bytes().length, length), length, (byte) ' ');
            }
            importing.setHex(p.name(), p.type(), length, bytes);
        }
    }

    /**
     * Serves a unit: its calls in order inside the transaction of the request that carries it,
     * all committed together or none. A queued unit runs only in its turn; one that fails
     * stops its queue until an operator retries or skips it.
     */
    private void serveUnit(Worker worker, ConnectionAttributes connection)
            throws JRfcJniException {
        if (worker.run == null) {
            worker.raise(UNIT_NOT_TRANSACTIONAL);
            return;
        }
        Unit unit;
        try (RfcParameter carrier = new RfcParameter(1);
                RfcTableParameter noTables = new RfcTableParameter(0)) {
            carrier.export(Unit.PARAMETER, RfcType.BYTE, Unit.MAX_BYTES);
            worker.getData(carrier, noTables);
            unit = Unit.decode(carrier.getHex(Unit.PARAMETER));
        } catch (IllegalArgumentException e) {
            failures.add(e);
            worker.raise(UNIT_GARBLED);
            return;
        }
        List<FunctionModule> called = new ArrayList<>();
        for (UnitCall call : unit.calls()) {
            if (worker.caller != null
                    && !worker.caller.admits(worker, connection, call.function())) {
                return;
            }
            FunctionModule module = modules.get(call.function());
            if (module == null) {
                worker.raise(FUNCTION_NOT_FOUND);
                return;
            }
            called.add(module);
        }
        String queue = unit.queue();
        if (queue != null) {
            QueueTurn turn = takeTurn(worker, queue, unit.sequence());
            if (!turn.runs()) {
                // A unit done (or skipped) before is answered as done.
                if (turn.refusal() != null) {
                    worker.raise(turn.refusal());
                }
                return;
            }
        }
        for (int i = 0; i < called.size(); i++) {
            UnitCall call = unit.calls().get(i);
            FunctionModule module = called.get(i);
            try (ModuleLists lists =
                    new ModuleLists(module, settings).ready(connection.codePage())) {
                fill(module, call, lists.importing(), lists.tables());
                invoke(worker, module, lists, new CarriedCall(worker, call.function()));
            }
            Failure failure = worker.failure;
            if (failure != null) {
                if (queue != null) {
                    // Rolled back first, so that the stop is recorded on its own.
                    worker.end(false);
                    stopQueue(queue, unit.sequence(), failure.reason());
                }
                try (RfcTableParameter noTables = new RfcTableParameter(0)) {
                    worker.raiseText(failure.exception(), failure.message(), noTables);
                }
                return;
            }
        }
        if (queue != null && !advanceQueue(worker, queue, unit.sequence())) {
            worker.raise(QUEUE_UNAVAILABLE);
        }
    }

    /** Whether a queued unit runs now; if not, the exception that refuses it (null: done). */
    private record QueueTurn(boolean runs, String refusal) {
        static final QueueTurn RUN = new QueueTurn(true, null);
        static final QueueTurn DONE_BEFORE = new QueueTurn(false, null);
    }

    // Takes a unit's turn in its queue, inside the unit's transaction.
    private QueueTurn takeTurn(Worker worker, String queue, long sequence) {
        if (!(store instanceof JdbcTransactionStore queues)) {
            return new QueueTurn(false, QUEUE_NEEDS_DATABASE);
        }
        try {
            return switch (queues.takeTurn(worker.run, queue, sequence)) {
                case RUN -> QueueTurn.RUN;
                case DONE -> QueueTurn.DONE_BEFORE;
                case STOPPED -> new QueueTurn(false, QUEUE_STOPPED);
            };
        } catch (IOException e) {
            failures.add(e);
            return new QueueTurn(false, QUEUE_UNAVAILABLE);
        }
    }

    // Records in its own transaction that the queue stopped at the unit, for an operator.
    private void stopQueue(String queue, long sequence, String reason) {
        try {
            ((JdbcTransactionStore) store).stopQueue(queue, sequence, reason);
        } catch (IOException e) {
            failures.add(e);
        }
    }

    // Moves the queue past the unit inside the unit's transaction: whether that worked.
    private boolean advanceQueue(Worker worker, String queue, long sequence) {
        try {
            ((JdbcTransactionStore) store).advanceQueue(worker.run, queue, sequence);
            return true;
        } catch (IOException e) {
            failures.add(e);
            return false;
        }
    }

    /** One server thread: serves connections one after another until the server stops. */
    private final class Worker extends RfcServerThread {
        // The check of the connection served now, when the server checks its callers.
        private AccessControl.Session caller;
        // The attributes of the connection served now, read at its first request.
        private ConnectionAttributes connection;
        // The transaction the current request runs, from its check to its commit or rollback.
        private TransactionStore.Run run;
        // What a module of the current transaction raised, if one did.
        private Failure failure;
        // The queued unit on the wire that the current transaction runs, and its turn.
        private ServedUnit queued;
        private QueueTurn queueTurn;
        // The lists of each module this thread served, for its next call.
        private final Map<FunctionModule, ModuleLists> kept = new HashMap<>();
        // Commits made and not yet known to be on disk: their answers wait for awaitCommits.
        private final List<TransactionStore.PendingCommit> pending = new ArrayList<>();

        Worker(String name) {
            super(name, WAIT_SECONDS);
        }

        @Override
        public void run() {
            try {
                serveConnections();
            } finally {
                for (ModuleLists lists : kept.values()) {
                    lists.close();
                }
            }
        }

        private void serveConnections() {
            while (!stopping) {
                try {
                    caller = access != null ? access.newSession() : null;
                    connection = null;
                    try {
                        if (serveConnection() == NO_SLOT) {
                            return;
                        }
                    } finally {
                        // A request cut short by a lost connection never reached its end; the
                        // commits whose answers were not sent are left on disk all the same.
                        end(false);
                        awaitCommits();
                    }
                } catch (JRfcJniException e) {
                    // A wait for a connection that ran out is how an idle thread looks at
                    // shut-down; anything else is kept.
                    if (!acceptTimedOut(e) && !stopping) {
                        failures.add(e);
                    }
                } catch (RuntimeException | Error e) {
                    failures.add(e);
                }
            }
        }

        @Override
        protected void execute(byte[] function) throws JRfcJniException {
            try {
                serve(this, RfcText.text(function));
            } catch (JRfcJniException | RuntimeException | Error e) {
                // The layer makes no further call into Java for this request: it ends here.
                end(false);
                throw e;
            }
        }

        // The module's lists, kept from its last call and made as new, filled from the request.
        ModuleLists listsOf(FunctionModule module, String codePage) throws JRfcJniException {
            ModuleLists lists = kept.get(module);
            if (lists != null && reusable(lists, codePage) && lists.receive(this)) {
                return lists;
            }
            if (lists != null) {
                // An implementation left them unlike new ones: new ones serve from now on.
                kept.remove(module).close();
            }
            lists = new ModuleLists(module, settings).ready(codePage);
            kept.put(module, lists);
            lists.receive(this);
            return lists;
        }

        // Whether the lists could be made as new: an implementation may have closed a table.
        private boolean reusable(ModuleLists lists, String codePage) {
            try {
                lists.ready(codePage);
                return true;
            } catch (JRfcJniException | RuntimeException e) {
                return false;
            }
        }

        ConnectionAttributes connection() throws JRfcJniException {
            if (connection == null) {
                connection = ConnectionAttributes.of(attributes());
            }
            return connection;
        }

        @Override
        protected int checkTransactionId(byte[] transactionId) {
            end(false);
            failure = null;
            try {
                run = store.begin(RfcText.text(transactionId));
                return run == null ? 1 : takeQueueTurn();
            } catch (IOException | JRfcJniException | RuntimeException e) {
                // Neither run nor answered as done: the caller is told to send it again.
                failures.add(e);
                end(false);
                return -1;
            }
        }

        // A queued unit on the wire takes its turn before any call is checked or run: one done
        // (or skipped) before is recorded and answered as done, whatever its calls; the first
        // call of one refused raises why. 0 runs the unit, 1 answers it as done.
        private int takeQueueTurn() throws JRfcJniException {
            ServedUnit unit = servedUnit();
            if (unit == null || unit.queue() == null) {
                return 0;
            }
            queued = unit;
            queueTurn = takeTurn(this, unit.queue(), unit.sequence());
            if (queueTurn != QueueTurn.DONE_BEFORE) {
                return 0;
            }
            return end(true) ? 1 : -1;
        }

        @Override
        protected int commit(byte[] transactionId) {
            // A unit that ran in its queue moves the queue on, inside its transaction.
            if (queueTurn == QueueTurn.RUN
                    && !advanceQueue(this, queued.queue(), queued.sequence())) {
                return 1;
            }
            return end(true) ? 0 : 1;
        }

        @Override
        protected int rollback(byte[] transactionId) {
            ServedUnit unit = null;
            try {
                unit = queueTurn == QueueTurn.RUN ? servedUnit() : null;
            } catch (JRfcJniException e) {
                failures.add(e);
            }
            // Rolled back first, so that the stop is recorded on its own.
            boolean rolledBack = end(false);
            if (unit != null) {
                stopQueueOfFailedUnit(unit);
            }
            return rolledBack ? 0 : 1;
        }

        // A queued unit on the wire whose call failed, by its module or by not fitting the
        // module's interface, stops its queue: sent again, it would fail again.
        private void stopQueueOfFailedUnit(ServedUnit unit) {
            if (unit.failedCall() == 0) {
                return;
            }
            if (failure != null) {
                stopQueue(unit.queue(), unit.sequence(), failure.reason());
            } else if (INVALID_CALL.equals(unit.key())) {
                stopQueue(unit.queue(), unit.sequence(),
                        unit.function() + " refused: " + unit.message());
            }
        }

        // Commits or rolls back the current run, if any: whether that succeeded.
        private boolean end(boolean commit) {
            TransactionStore.Run ending = run;
            run = null;
            queued = null;
            queueTurn = null;
            if (ending == null) {
                return true;
            }
            try {
                if (commit) {
                    pending.add(ending.commitWithoutWaiting());
                } else {
                    ending.rollback();
                }
                return true;
            } catch (IOException | RuntimeException e) {
                failures.add(e);
                return false;
            }
        }

        // Before the answers to the transactions committed since the last call go out, which
        // happens only when every one of them is on disk: one wait for all of them.
        @Override
        protected int awaitCommits() {
            try {
                for (TransactionStore.PendingCommit commit : pending) {
                    commit.awaitDisk();
                }
                return 0;
            } catch (IOException | RuntimeException e) {
                failures.add(e);
                return 1;
            } finally {
                pending.clear();
            }
        }

        @Override
        protected void confirmTransactionId(byte[] transactionId) {
            try {
                store.confirmed(RfcText.text(transactionId));
            } catch (IOException | RuntimeException e) {
                failures.add(e);
            }
        }
    }

    /**
     * Failures counted and kept up to {@link #RETAINED_FAILURES}, so that a server that fails
     * often (a peer that keeps aborting its connects) does not grow without bound.
     */
    private static final class Failures {
        private final Consumer<Throwable> listener;
        private final Deque<Throwable> latest = new ArrayDeque<>();
        private long count;

        Failures(Consumer<Throwable> listener) {
            this.listener = listener;
        }

        void add(Throwable failure) {
            keep(failure);
            if (listener != null) {
                try {
                    listener.accept(failure);
                } catch (RuntimeException thrown) {
                    keep(thrown);
                }
            }
        }

        private synchronized void keep(Throwable failure) {
            count++;
            if (latest.size() == RETAINED_FAILURES) {
                latest.removeFirst();
            }
            latest.addLast(failure);
        }

        synchronized List<Throwable> latest() {
            return List.copyOf(latest);
        }

        synchronized long count() {
            return count;
        }
    }

    // Whole seconds, as the RFC layer takes them; a part of a second counts as one.
    private static long seconds(Duration duration) {
        return Math.max(1, (duration.toMillis() + 999) / 1000);
    }

    private static Duration positive(Duration duration, String what) {
        if (duration.isNegative() || duration.isZero()) {
            throw new IllegalArgumentException(what + " must be positive");
        }
        return duration;
    }

    // A wait the RFC layer keeps, in whole seconds: at most a day.
    private static Duration layerWait(Duration duration, String what) {
        if (positive(duration, what).compareTo(LONGEST_LAYER_WAIT) > 0) {
            throw new IllegalArgumentException(what + " must be at most 24 hours");
        }
        return duration;
    }

    private static boolean acceptTimedOut(JRfcJniException e) {
        return e.isRfcError() && "RfcAccept".equals(e.getFunctionName())
                && "RFC_TIMEOUT".equals(e.getKey());
    }

    /** How to start a server. */
    public static final class Builder {
        private final Map<String, FunctionModule> modules = new LinkedHashMap<>();
        private int threads = 1;
        private String host = "127.0.0.1";
        private int port;
        private String program = "rfcserver";
        private TransactionStore store;
        private Path transactionFile;
        private JniSettings settings;
        private Consumer<Throwable> failureListener;
        private Duration slowCallThreshold = Duration.ofSeconds(10);
        private AccessControl access;
        private Duration helloTimeout = Duration.ofSeconds(10);
        private Duration readTimeout = Duration.ofSeconds(30);
        private Duration sendTimeout = Duration.ofSeconds(30);
        private Duration idleTimeout = Duration.ofSeconds(60);
        private Duration closeTimeout = Duration.ofSeconds(10);
        private int maxConnections = 256;

        private Builder() {
        }

        /** How long a new client has to introduce itself (10 seconds unless changed). */
        public Builder helloTimeout(Duration timeout) {
            this.helloTimeout = layerWait(timeout, "the hello timeout");
            return this;
        }

        /** How long the rest of a request may take once it has begun (30 seconds unless changed). */
        public Builder readTimeout(Duration timeout) {
            this.readTimeout = layerWait(timeout, "the read timeout");
            return this;
        }

        /** How long a client may take to receive a reply (30 seconds unless changed). */
        public Builder sendTimeout(Duration timeout) {
            this.sendTimeout = layerWait(timeout, "the send timeout");
            return this;
        }

        /**
         * How long a connection may go without a request before the server closes it and its
         * thread serves another (60 seconds unless changed).
         */
        public Builder idleTimeout(Duration timeout) {
            this.idleTimeout = layerWait(timeout, "the idle timeout");
            return this;
        }

        /** How long {@link RfcFunctionServer#close()} takes at most (10 seconds unless changed). */
        public Builder closeTimeout(Duration timeout) {
            this.closeTimeout = positive(timeout, "the close timeout");
            return this;
        }

        /**
         * How many connections the server holds at once, served or waiting (256 unless changed);
         * further clients are refused and the refusal logged.
         */
        public Builder maxConnections(int count) {
            if (count < 1) {
                throw new IllegalArgumentException("at least one connection");
            }
            this.maxConnections = count;
            return this;
        }

        public Builder module(FunctionModule module) {
            if (modules.putIfAbsent(module.name(), module) != null) {
                throw new IllegalArgumentException("module " + module.name() + " added twice");
            }
            return this;
        }

        /** How many connections are served at once (1 unless changed). */
        public Builder threads(int count) {
            if (count < 1) {
                throw new IllegalArgumentException("at least one thread");
            }
            this.threads = count;
            return this;
        }

        /** The loopback address to listen on (127.0.0.1 unless changed). */
        public Builder host(String address) {
            this.host = address;
            return this;
        }

        /** The port to listen on; 0 (the default) lets the system choose, see {@link #port()}. */
        public Builder port(int number) {
            this.port = number;
            return this;
        }

        /** The program name the server tells its callers. */
        public Builder program(String name) {
            this.program = name;
            return this;
        }

        /** Keeps transaction IDs in a {@link FileTransactionStore}, in this file. */
        public Builder transactionFile(Path path) {
            this.transactionFile = path;
            return this;
        }

        /** Keeps transaction IDs in the application's own store; the server closes it. */
        public Builder transactionStore(TransactionStore transactions) {
            this.store = transactions;
            return this;
        }

        /** The settings whose structure cache the tables use; the server makes its own if none. */
        public Builder settings(JniSettings jniSettings) {
            this.settings = jniSettings;
            return this;
        }

        /**
         * Hands every failure to {@code listener} as well, on the thread that met it: for
         * logging or counting them by kind. What the listener throws is kept as a failure.
         */
        public Builder failureListener(Consumer<Throwable> listener) {
            this.failureListener = listener;
            return this;
        }

        /** Calls of modules that take longer than this are logged (10 seconds unless changed). */
        public Builder slowCallThreshold(Duration threshold) {
            if (threshold.isNegative()) {
                throw new IllegalArgumentException("the slow call threshold is negative");
            }
            this.slowCallThreshold = threshold;
            return this;
        }

        /**
         * Has callers log on and checks which modules each may call; without it every process
         * that reaches the loopback port may call every module.
         */
        public Builder accessControl(AccessControl control) {
            this.access = control;
            return this;
        }

        /**
         * Starts the server.
         *
         * @throws IllegalStateException when another {@code RfcFunctionServer} runs in this
         *     process
         */
        public RfcFunctionServer start() throws JRfcJniException, IOException {
            ServerMonitor monitor = ServerMonitor.claim(program, threads, slowCallThreshold);
            RfcFunctionServer server;
            try {
                server = new RfcFunctionServer(this, monitor);
            } catch (JRfcJniException | IOException | RuntimeException e) {
                monitor.stopped();
                throw e;
            }
            try {
                server.start(this);
            } catch (JRfcJniException | IOException | RuntimeException e) {
                server.close();
                throw e;
            }
            return server;
        }
    }
}
