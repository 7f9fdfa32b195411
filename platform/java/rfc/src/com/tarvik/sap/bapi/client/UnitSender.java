package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.Unit;
import com.tarvik.sap.bapi.units.UnitCall;
import java.io.IOException;
import java.lang.System.Logger.Level;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Set;
import java.util.WeakHashMap;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.Semaphore;
import java.util.concurrent.ThreadPoolExecutor;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Sends {@link Unit units of work} through an {@link Outbox}: each unit is kept in the outbox,
 * under its transaction ID, before its first byte is sent; sent; once the server ran it,
 * removed; and once the removal is on disk, its ID confirmed to the server that ran it, in the
 * background. A unit whose sending failed, or that was kept when the client process died, stays
 * pending and is sent again under its own ID by {@link #flush()}, also after the outbox is
 * opened again in a new process. The units of one queue are sent one after another in the
 * order they were kept; a unit that fails holds back the rest of its queue.
 *
 * <pre>{@code
 * try (Outbox outbox = SqliteOutbox.open(Path.of("/var/lib/app/rfc-outbox.db"));
 *         RfcClientPool pool = new RfcClientPool(destination);
 *         UnitSender sender = new UnitSender(pool, outbox)) {
 *     sender.flush();                       // what a crash left pending
 *     sender.send(Unit.builder().queue("ORDER-4711")
 *             .call("Z_BOOK", c -> c.setChar("ORDER", 10, "4711"))
 *             .build());
 * }
 * }</pre>
 *
 * <p>A unit of one call in no queue travels as a plain transactional call, which every RFC
 * server takes; other units travel as a unit of calls, each checked by the server against its
 * function's interface. A server of the kit too old to take units gets a unit without tables
 * as one call of {@link Unit#CARRIER}; a unit with tables waits for a newer server. Safe for
 * several threads.
 *
 * <p>{@link #send} waits for its unit's confirmation; {@link #submit} returns once the unit is
 * on disk in the outbox and sends it in the background, so that one thread keeps several units
 * in flight and their forced writes are shared, with the same guarantees.
 */
public final class UnitSender implements AutoCloseable {
    private static final System.Logger LOG = System.getLogger(UnitSender.class.getName());
    // The key of a request the server does not take.
    private static final String NOT_SUPPORTED = "RFC_NOT_SUPPORTED";
    /** The most units {@link #submit} keeps in flight; a further submit waits for one to end. */
    public static final int MAX_IN_FLIGHT = 64;

    private final RfcClientPool pool;
    private final Outbox outbox;
    // One lock per queue, so that a queue's units leave one after another.
    private final ConcurrentHashMap<String, Object> queueLocks = new ConcurrentHashMap<>();
    // One unit is delivered by one thread at a time, whichever sender of its outbox delivers
    // it: its ID names one of its outbox's locks.
    private static final Map<Outbox, Delivering> DELIVERING =
            Collections.synchronizedMap(new WeakHashMap<>());
    private final Delivering delivering;
    private final Confirmations confirmations = new Confirmations();
    // Plain units submitted and not yet taken up by a delivery, which takes up to TOGETHER.
    private final ConcurrentLinkedQueue<Submitted> plainReady = new ConcurrentLinkedQueue<>();
    private static final int TOGETHER = 16;
    // The most deliveries of plain units at a time, and how many run.
    private static final int DELIVERING_TOGETHER = MAX_IN_FLIGHT / TOGETHER;
    private final AtomicInteger plainDeliveries = new AtomicInteger();
    // The most calls or confirmations the RFC layer sends one after another in one round trip.
    private static final int MOST_PIPELINED = 64;
    // The structure cache of the tables units carry, made for the first of them.
    private JniSettings tableSettings;
    // Submitted units, from the outbox to their confirmation: one thread each.
    private final Semaphore inFlight = new Semaphore(MAX_IN_FLIGHT);
    private final ThreadPoolExecutor deliveries = new ThreadPoolExecutor(MAX_IN_FLIGHT,
            MAX_IN_FLIGHT, 10, TimeUnit.SECONDS, new LinkedBlockingQueue<>(), work -> {
                Thread thread = new Thread(work, "rfc-unit-sender");
                thread.setDaemon(true);
                return thread;
            });

    /** Sends through the pool's connections; the outbox stays the caller's to close. */
    public UnitSender(RfcClientPool pool, Outbox outbox) {
        this.pool = Objects.requireNonNull(pool, "pool");
        this.outbox = Objects.requireNonNull(outbox, "outbox");
        deliveries.allowCoreThreadTimeOut(true);
        delivering = DELIVERING.computeIfAbsent(outbox, kept -> new Delivering());
    }

    /** What the senders of one outbox share while they deliver its units. */
    private static final class Delivering {
        final Object[] unitLocks = new Object[1024];
        // Units a sender of this process is keeping or has kept and that no thread has taken
        // up for delivery since: the outbox holds them, unless their keeping failed.
        final Set<String> fresh = ConcurrentHashMap.newKeySet();

        Delivering() {
            Arrays.setAll(unitLocks, i -> new Object());
        }

        Object lockOf(String transactionId) {
            return unitLocks[lockIndexOf(transactionId)];
        }

        int lockIndexOf(String transactionId) {
            return Math.floorMod(transactionId.hashCode(), unitLocks.length);
        }
    }

    /**
     * Keeps the unit in the outbox and sends it, after the units of its queue kept before it.
     * When sending fails the unit stays pending and the failure is thrown: an
     * {@link RfcConnectionLostException} or a server that cannot tell are temporary
     * ({@link #flush()} later); an {@link AbapException} is the unit's own failure (the
     * server rolled it back); the exception {@code QUEUE_STOPPED} means that a unit before it
     * in its queue failed and waits for an operator.
     *
     * @return the unit's transaction ID
     */
    public String send(Unit unit) throws IOException, JRfcJniException, InterruptedException {
        Unit kept = keep(List.of(unit)).get(0);
        sendKept(kept);
        return kept.transactionId();
    }

    // Puts the units in the outbox, known to be there for their first delivery: no thread can
    // have delivered them before the put returned.
    private List<Unit> keep(List<Unit> units) throws IOException {
        List<String> marked = new ArrayList<>(units.size());
        for (Unit unit : units) {
            if (delivering.fresh.add(unit.transactionId())) {
                marked.add(unit.transactionId());
            }
        }
        try {
            return outbox.putAll(units);
        } catch (IOException | RuntimeException e) {
            delivering.fresh.removeAll(marked);
            throw e;
        }
    }

    /**
     * Keeps the unit in the outbox, on disk when this returns, and sends it in the background
     * as {@link #send} does, after the units of its queue kept before it. Waits while
     * {@link #MAX_IN_FLIGHT} submitted units are in flight.
     *
     * @return completed with the unit's transaction ID once the server ran it and the outbox
     *     forgot it; or with the failure {@link #send} throws, the unit staying pending
     */
    public CompletableFuture<String> submit(Unit unit) throws IOException, InterruptedException {
        return submitAll(List.of(unit)).get(0);
    }

    /**
     * Keeps all the units in the outbox with one forced write, in their order, all of them or
     * none, and sends them in the background as {@link #submit} does: a thread that has several
     * units at hand waits for the disk once for all of them. Waits while fewer than
     * {@code units.size()} of the {@link #MAX_IN_FLIGHT} submitted units may start.
     *
     * @return one future for each unit, in the same order, as {@link #submit} returns
     * @throws IllegalArgumentException when there are more than {@link #MAX_IN_FLIGHT} units,
     *     or a unit with one of their IDs is pending already (then none is kept)
     */
    public List<CompletableFuture<String>> submitAll(List<Unit> units)
            throws IOException, InterruptedException {
        if (units.size() > MAX_IN_FLIGHT) {
            throw new IllegalArgumentException("cannot submit " + units.size() + " units at once:"
                    + " at most " + MAX_IN_FLIGHT + " are in flight; submit them in parts");
        }
        inFlight.acquire(units.size());
        List<CompletableFuture<String>> sent = new ArrayList<>(units.size());
        for (int i = 0; i < units.size(); i++) {
            CompletableFuture<String> one = new CompletableFuture<>();
            one.whenComplete((id, failure) -> inFlight.release());
            sent.add(one);
        }
        List<Unit> kept;
        try {
            kept = keep(units);
        } catch (IOException | RuntimeException e) {
            sent.forEach(one -> one.completeExceptionally(e));
            throw e;
        }
        int plain = 0;
        for (int i = 0; i < kept.size(); i++) {
            Unit unit = kept.get(i);
            CompletableFuture<String> one = sent.get(i);
            if (isPlain(unit)) {
                plainReady.add(new Submitted(unit, one));
                plain++;
                continue;
            }
            try {
                deliveries.execute(() -> {
                    try {
                        sendKept(unit);
                        one.complete(unit.transactionId());
                    } catch (Exception | Error e) {
                        one.completeExceptionally(e);
                    }
                });
            } catch (RuntimeException e) {
                one.completeExceptionally(e); // closed: the unit stays pending
            }
        }
        if (plain > 0) {
            startDelivering();
        }
        return sent;
    }

    // Starts one more delivery of the plain units while fewer than DELIVERING_TOGETHER run:
    // while they are on their way, the units submitted meanwhile gather for the next ones.
    private void startDelivering() {
        if (plainDeliveries.incrementAndGet() > DELIVERING_TOGETHER) {
            plainDeliveries.decrementAndGet();
            return;
        }
        try {
            deliveries.execute(this::deliverReady);
        } catch (RuntimeException e) {
            plainDeliveries.decrementAndGet();
            for (Submitted left; (left = plainReady.poll()) != null;) {
                left.sent().completeExceptionally(e); // closed: the unit stays pending
            }
        }
    }

    // A unit of one call in no queue: sent as a plain transactional call, several together.
    private static boolean isPlain(Unit unit) {
        return unit.queue() == null && unit.calls().size() == 1;
    }

    /** A submitted unit and what its submitter waits for. */
    private record Submitted(Unit unit, CompletableFuture<String> sent) {
    }

    // Sends the plain units submitted and not yet taken up, several on one connection at a
    // time, until none is left; one submitted after the last look starts a delivery of its own.
    private void deliverReady() {
        while (true) {
            for (List<Submitted> batch; !(batch = readyBatch()).isEmpty();) {
                deliverBatch(batch);
            }
            plainDeliveries.decrementAndGet();
            // A unit that came after the last look, while all deliveries ran, is taken here.
            if (plainReady.isEmpty()) {
                return;
            }
            if (plainDeliveries.incrementAndGet() > DELIVERING_TOGETHER) {
                plainDeliveries.decrementAndGet();
                return;
            }
        }
    }

    private List<Submitted> readyBatch() {
        List<Submitted> batch = new ArrayList<>(TOGETHER);
        for (Submitted next; batch.size() < TOGETHER && (next = plainReady.poll()) != null;) {
            batch.add(next);
        }
        return batch;
    }

    private void deliverBatch(List<Submitted> batch) {
        // Taken in one order by every thread that takes several, so that none waits for another.
        List<Object> locks = batch.stream()
                .mapToInt(submitted -> delivering.lockIndexOf(submitted.unit().transactionId()))
                .sorted().distinct().mapToObj(index -> delivering.unitLocks[index]).toList();
        try {
            whileHolding(locks, 0, () -> deliverTogether(batch));
        } catch (Exception | Error e) {
            for (Submitted submitted : batch) {
                submitted.sent().completeExceptionally(e);
            }
        }
    }

    /** Work done while holding locks. */
    private interface Locked {
        void run() throws IOException, JRfcJniException, InterruptedException;
    }

    private static void whileHolding(List<Object> locks, int from, Locked work)
            throws IOException, JRfcJniException, InterruptedException {
        if (from == locks.size()) {
            work.run();
            return;
        }
        synchronized (locks.get(from)) {
            whileHolding(locks, from + 1, work);
        }
    }

    // Sends the units as plain transactional calls one after another without waiting for each
    // answer, then forgets those the server ran in one step and has their IDs confirmed; as
    // deliver does, only those no other thread delivered first. A unit that failed stays
    // pending with its failure; a lost connection fails them all, and they stay pending.
    private void deliverTogether(List<Submitted> batch)
            throws IOException, JRfcJniException, InterruptedException {
        List<Submitted> due = new ArrayList<>(batch.size());
        for (Submitted submitted : batch) {
            String id = submitted.unit().transactionId();
            if (stillToDeliver(id)) {
                due.add(submitted);
            } else {
                submitted.sent().complete(id);
            }
        }
        if (due.isEmpty()) {
            return;
        }
        List<String> ids = new ArrayList<>(due.size());
        List<String> functions = new ArrayList<>(due.size());
        List<UnitCall> calls = new ArrayList<>(due.size());
        boolean tables = false;
        for (Submitted submitted : due) {
            UnitCall call = submitted.unit().calls().get(0);
            ids.add(submitted.unit().transactionId());
            functions.add(call.function());
            calls.add(call);
            tables |= submitted.unit().hasTables();
        }
        List<String> ran = new ArrayList<>(due.size());
        List<JRfcJniException> failures;
        RfcClientPool.Server server;
        try (RfcClientPool.Lease lease = pool.acquire();
                CallLists lists = new CallLists(calls, tables ? tableSettings() : null)) {
            RfcClient client = lease.client();
            failures = new ArrayList<>(client.run(functions.get(0),
                    (Connection c) -> c.indirectCalls(ids, functions, lists.values, lists.tables)));
            for (int i = 0; i < due.size(); i++) {
                JRfcJniException failure = failures.get(i);
                if (failure == null) {
                    ran.add(ids.get(i));
                } else {
                    failures.set(i, client.failureOf(functions.get(i), failure));
                }
            }
            server = lease.server();
        }
        if (!ran.isEmpty()) {
            // As in deliverNow: forgotten, and on disk, before the server may forget the IDs.
            confirmations.add(server, ran, outbox.forgetAll(ran));
        }
        for (int i = 0; i < due.size(); i++) {
            JRfcJniException failure = failures.get(i);
            if (failure == null) {
                due.get(i).sent().complete(ids.get(i));
            } else {
                due.get(i).sent().completeExceptionally(failure);
            }
        }
    }

    // Sends a unit the outbox keeps; a queued one after the pending units of its queue before it.
    private void sendKept(Unit kept) throws IOException, JRfcJniException, InterruptedException {
        if (kept.queue() == null) {
            deliver(kept);
        } else {
            synchronized (queueLock(kept.queue())) {
                for (Unit pending : outbox.pending()) {
                    if (kept.queue().equals(pending.queue())
                            && pending.sequence() <= kept.sequence()) {
                        deliver(pending);
                    }
                }
            }
        }
    }

    /** The units kept and not yet confirmed, oldest first. */
    public List<Unit> pending() throws IOException {
        return outbox.pending();
    }

    /**
     * Sends every pending unit again under its own ID, oldest first; a queue whose unit fails
     * is held back from there on. Returns the units still pending.
     */
    public List<Unit> flush() throws IOException, InterruptedException {
        Set<String> heldBack = new HashSet<>();
        List<Unit> left = new ArrayList<>();
        for (Unit unit : outbox.pending()) {
            if (unit.queue() != null && heldBack.contains(unit.queue())) {
                left.add(unit);
                continue;
            }
            try {
                if (unit.queue() == null) {
                    deliver(unit);
                } else {
                    synchronized (queueLock(unit.queue())) {
                        deliver(unit);
                    }
                }
            } catch (JRfcJniException e) {
                LOG.log(Level.WARNING, () -> "unit " + unit.transactionId() + " stays pending: "
                        + e.getMessage());
                left.add(unit);
                if (unit.queue() != null) {
                    heldBack.add(unit.queue());
                }
            }
        }
        return left;
    }

    /** Gives up a pending unit without sending it again. */
    public void discard(String transactionId) throws IOException {
        synchronized (delivering.lockOf(transactionId)) {
            delivering.fresh.remove(transactionId);
            outbox.remove(transactionId);
        }
    }

    /** Lets the submitted units end first; what a failure left stays pending. */
    @Override
    public void close() {
        deliveries.shutdown();
        boolean interrupted = false;
        while (!deliveries.isTerminated()) {
            try {
                deliveries.awaitTermination(1, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted) {
            Thread.currentThread().interrupt();
        }
        confirmations.close();
        queueLocks.clear();
        synchronized (this) {
            if (tableSettings != null) {
                tableSettings.close();
            }
        }
    }

    private synchronized JniSettings tableSettings() throws JRfcJniException {
        if (tableSettings == null) {
            tableSettings = new JniSettings();
        }
        return tableSettings;
    }

    private Object queueLock(String queue) {
        return queueLocks.computeIfAbsent(queue, name -> new Object());
    }

    // Sends the unit under its own ID, forgets it and has it confirmed; unless another thread
    // did so since this one read the unit (a flush and a send of one unit at once): once the
    // server is told to forget its ID, the unit would run again. The outbox is asked only
    // when another thread may have delivered the unit first.
    private void deliver(Unit unit) throws IOException, JRfcJniException, InterruptedException {
        String id = unit.transactionId();
        synchronized (delivering.lockOf(id)) {
            if (stillToDeliver(id)) {
                deliverNow(unit);
            }
        }
    }

    // Whether the unit, whose lock the caller holds, is still to be delivered: no other thread
    // did so since this one read it.
    private boolean stillToDeliver(String transactionId) throws IOException {
        return delivering.fresh.remove(transactionId) || outbox.holds(transactionId);
    }

    private void deliverNow(Unit unit) throws IOException, JRfcJniException, InterruptedException {
        boolean plain = unit.queue() == null && unit.calls().size() == 1;
        String function = plain ? unit.calls().get(0).function() : Unit.CARRIER;
        RfcClientPool.Server ran;
        try (RfcClientPool.Lease lease = pool.acquire();
                CallLists lists = new CallLists(unit.calls(),
                        unit.hasTables() ? tableSettings() : null)) {
            lease.client().run(function, (Connection c) -> {
                c.useTransactionId(unit.transactionId());
                if (plain) {
                    c.indirectCall(function, lists.values[0], lists.tables[0]);
                } else {
                    sendUnit(c, unit, lists);
                }
                return null;
            });
            ran = lease.server();
        }
        // Forgotten here, and on disk, before the server may forget the ID: a unit resent after
        // a crash in between must still find it there and be answered as done. The connection
        // serves other units meanwhile.
        confirmations.add(ran, List.of(unit.transactionId()),
                outbox.forget(unit.transactionId()));
    }

    /**
     * Tells the servers that ran units to forget their IDs once the units' removals from the
     * outbox are on disk, several at a time on one connection to each server, so that a
     * delivery waits neither for the removal's forced write nor for the confirmation.
     */
    private final class Confirmations implements Runnable {
        // The longest close waits for removals to reach the disk and their confirmations.
        private static final long CLOSE_WAIT_MILLIS = 30_000;
        // The IDs whose removal is on disk, by the server that ran them.
        private final Map<RfcClientPool.Server, List<String>> due = new LinkedHashMap<>();
        private int open; // added and not yet confirmed or given up, guarded by this
        private boolean closing; // guarded by this
        private Thread confirmer; // started by the first unit, guarded by this

        void add(RfcClientPool.Server server, List<String> ids, CompletableFuture<Void> onDisk) {
            synchronized (this) {
                open += ids.size();
                if (confirmer == null) {
                    confirmer = new Thread(this, "rfc-unit-confirmer");
                    confirmer.setDaemon(true);
                    confirmer.start();
                }
            }
            onDisk.whenComplete((done, failure) -> {
                synchronized (this) {
                    if (failure == null) {
                        due.computeIfAbsent(server, s -> new ArrayList<>()).addAll(ids);
                    } else {
                        open -= ids.size();
                        for (String id : ids) {
                            LOG.log(Level.WARNING, () -> "unit " + id + " ran, but the server"
                                    + " was not told to forget its ID: " + failure.getMessage());
                        }
                    }
                    notifyAll();
                }
            });
        }

        @Override
        public void run() {
            while (true) {
                RfcClientPool.Server server;
                List<String> ids;
                synchronized (this) {
                    while (due.isEmpty() && !(closing && open == 0)) {
                        try {
                            wait();
                        } catch (InterruptedException e) {
                            // only close() ends the confirmer
                        }
                    }
                    if (due.isEmpty()) {
                        return;
                    }
                    server = due.keySet().iterator().next();
                    ids = due.remove(server);
                }
                confirm(server, ids);
                synchronized (this) {
                    open -= ids.size();
                    notifyAll();
                }
            }
        }

        // Several IDs one after another without waiting for each answer.
        private void confirm(RfcClientPool.Server server, List<String> ids) {
            int sent = 0;
            try (RfcClientPool.Lease lease = pool.acquire(server)) {
                while (sent < ids.size()) {
                    List<String> part = ids.subList(sent, Math.min(ids.size(),
                            sent + MOST_PIPELINED));
                    lease.client().run(Unit.CARRIER, (Connection c) -> {
                        c.confirmTransactionIds(part);
                        return null;
                    });
                    sent += part.size();
                }
            } catch (JRfcJniException | InterruptedException | RuntimeException e) {
                for (String id : ids.subList(sent, ids.size())) {
                    LOG.log(Level.WARNING, () -> "unit " + id + " ran, but the server was not"
                            + " told to forget its ID: " + e.getMessage());
                }
                if (e instanceof InterruptedException) {
                    Thread.currentThread().interrupt();
                }
            }
        }

        // Waits, bounded, for the confirmations of the units delivered, then ends the confirmer.
        void close() {
            Thread ending;
            synchronized (this) {
                closing = true;
                notifyAll();
                long deadline = System.nanoTime() + CLOSE_WAIT_MILLIS * 1_000_000;
                boolean interrupted = false;
                for (long left; open > 0 && (left = deadline - System.nanoTime()) > 0;) {
                    try {
                        TimeUnit.NANOSECONDS.timedWait(this, left);
                    } catch (InterruptedException e) {
                        interrupted = true;
                    }
                }
                if (interrupted) {
                    Thread.currentThread().interrupt();
                }
                ending = confirmer;
            }
            if (ending != null && open() == 0) {
                try {
                    ending.join(CLOSE_WAIT_MILLIS);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }

        private synchronized int open() {
            return open;
        }
    }

    // Sends the unit's calls as a unit; a server that does not take units (it sent nothing)
    // gets a unit without tables as one call of the carrier.
    private static void sendUnit(Connection c, Unit unit, CallLists lists)
            throws JRfcJniException {
        try {
            c.sendUnit(unit.queue(), unit.sequence(), lists.functions, lists.values, lists.tables);
            return;
        } catch (JRfcJniException e) {
            if (!NOT_SUPPORTED.equals(e.getKey()) || unit.hasTables()) {
                throw e;
            }
        }
        try (RfcParameter carrier = new RfcParameter(1)) {
            byte[] encoded = unit.encode();
            carrier.setHex(Unit.PARAMETER, RfcType.BYTE, encoded.length, encoded);
            c.indirectCall(Unit.CARRIER, carrier, null);
        }
    }

    /** Each call's values and tables as the RFC layer sends them, closed together. */
    private static final class CallLists implements AutoCloseable {
        final String[] functions;
        final RfcParameter[] values;
        final RfcTableParameter[] tables;
        private final List<Table> made = new ArrayList<>();

        CallLists(List<UnitCall> calls, JniSettings settings) throws JRfcJniException {
            functions = new String[calls.size()];
            values = new RfcParameter[calls.size()];
            tables = new RfcTableParameter[calls.size()];
            try {
                for (int i = 0; i < calls.size(); i++) {
                    UnitCall call = calls.get(i);
                    functions[i] = call.function();
                    values[i] = new RfcParameter(Math.max(1, call.values().size()));
                    call.applyTo(values[i]);
                    tables[i] = new RfcTableParameter(Math.max(1, call.tables().size()));
                    call.applyTablesTo(settings, tables[i], made);
                }
            } catch (JRfcJniException | RuntimeException e) {
                close();
                throw e;
            }
        }

        @Override
        public void close() {
            for (int i = 0; i < functions.length; i++) {
                if (values[i] != null) {
                    values[i].close();
                }
                if (tables[i] != null) {
                    tables[i].close();
                }
            }
            made.forEach(Table::close);
        }
    }
}
