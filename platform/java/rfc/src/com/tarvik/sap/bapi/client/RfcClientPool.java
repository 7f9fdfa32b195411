package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.monitor.MBeans;
import java.lang.System.Logger.Level;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.Deque;
import java.util.Iterator;
import java.util.List;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;
import javax.management.ObjectName;

/**
 * A small pool of clients for one destination. Each {@link #acquire()} hands the calling thread
 * a client of its own until the lease is closed: a connection is never used by two threads at
 * once, since sharing one is what breaks RFC clients. A lost connection is closed, never handed
 * out again, and replaced by a new one on demand.
 *
 * <pre>{@code
 * try (RfcClientPool.Lease lease = pool.acquire();
 *      FunctionCall call = lease.client().function("ECHO")) { ... }
 * }</pre>
 *
 * <p>The destination sets the pool's behaviour: {@code acquire()} waits at most its acquire
 * timeout, then throws {@link RfcPoolTimeoutException}; a connection idle longer than its idle
 * expiry is closed (0 keeps idle connections open); a connection idle longer than its
 * check-after-idle time is checked with a round trip before it is handed out, and one the
 * server has closed meanwhile (after a server restart, say) is replaced by a new one, so the
 * caller's call never goes to a dead connection.
 *
 * <p>A destination with several addresses names several servers of the same functions: each
 * lease goes to the server with the fewest leases (among equals to one whose connection is
 * open already, else in turn), so units and calls of concurrent threads spread over the
 * servers. A server that does not answer is left out for the destination's
 * {@link RfcDestination#retryDown()} and then tried again, so it takes its share once it is
 * back. While every server is down, each is tried before {@code acquire()} fails.
 *
 * <p>The pool is registered as the MBean {@code com.tarvik.sap.bapi:type=Pool,name=<destination>}
 * ({@link RfcClientPoolMXBean}) until it is closed.
 */
public final class RfcClientPool implements AutoCloseable, RfcClientPoolMXBean {
    private static final System.Logger LOG = System.getLogger(RfcClientPool.class.getName());
    private static final long MIN_EXPIRY_PERIOD_MILLIS = 100;

    // One daemon thread closes the expired idle connections of every pool.
    private static final ScheduledExecutorService EXPIRY = Executors.newSingleThreadScheduledExecutor(
            task -> {
                Thread thread = new Thread(task, "rfc-pool-expiry");
                thread.setDaemon(true);
                return thread;
            });

    private final RfcDestination destination;
    private final int size;
    private final Semaphore permits;
    private final Object lock = new Object(); // guards the servers' state and closed
    private final List<Server> servers = new ArrayList<>();
    private int turn; // where the next choice among equally busy servers starts
    private final AtomicInteger open = new AtomicInteger();
    private final AtomicInteger waiting = new AtomicInteger();
    private final AtomicLong failures = new AtomicLong();
    private final ScheduledFuture<?> expiry;
    private final ObjectName mbean;
    private boolean closed;

    /** A pool of at most the destination's pool size of open connections. */
    public RfcClientPool(RfcDestination destination) {
        this(destination, destination.poolSize());
    }

    /** A pool of at most {@code size} open connections to the destination. */
    public RfcClientPool(RfcDestination destination, int size) {
        if (size < 1) {
            throw new IllegalArgumentException("a pool holds at least one connection");
        }
        this.destination = destination;
        this.size = size;
        this.permits = new Semaphore(size, true);
        destination.addresses().forEach(address -> servers.add(new Server(address)));
        long expiryMillis = TimeUnit.MILLISECONDS.convert(destination.idleExpiry());
        long period = Math.max(expiryMillis / 2, MIN_EXPIRY_PERIOD_MILLIS);
        this.expiry = expiryMillis == 0 ? null : EXPIRY.scheduleWithFixedDelay(
                this::closeExpired, period, period, TimeUnit.MILLISECONDS);
        this.mbean = MBeans.register("Pool", destination.name(), this);
    }

    public RfcDestination destination() {
        return destination;
    }

    /**
     * A client for the calling thread; waits while every connection is leased, at most the
     * destination's acquire timeout.
     *
     * @throws RfcPoolTimeoutException when no connection became free in time
     */
    public Lease acquire() throws JRfcJniException, InterruptedException {
        return acquire(null);
    }

    /** A client of {@code server}, or of the least busy server when null; waits as acquire(). */
    Lease acquire(Server server) throws JRfcJniException, InterruptedException {
        checkNotClosed();
        long timeout = TimeUnit.MILLISECONDS.convert(destination.acquireTimeout());
        waiting.incrementAndGet();
        boolean leased;
        try {
            leased = permits.tryAcquire(timeout, TimeUnit.MILLISECONDS);
        } finally {
            waiting.decrementAndGet();
        }
        if (!leased) {
            failures.incrementAndGet();
            String text = "no connection to " + destination.name() + " became free within "
                    + timeout + " ms: all " + size + " are leased; close leases sooner or raise "
                    + destination.name() + ".pool.size";
            LOG.log(Level.WARNING, text);
            throw new RfcPoolTimeoutException(text);
        }
        try {
            return lease(server == null ? candidates() : List.of(server));
        } catch (JRfcJniException | RuntimeException e) {
            permits.release();
            throw e;
        }
    }

    /** What the pool knows of one of the destination's servers. */
    public record ServerState(RfcDestination.Address address, int open, int inUse,
            boolean down) {
    }

    /** Each of the destination's servers, in the destination's order. */
    public List<ServerState> servers() {
        synchronized (lock) {
            long now = System.nanoTime();
            return servers.stream().map(server -> new ServerState(server.address,
                    server.leased + server.idle.size(), server.leased, server.isDown(now)))
                    .toList();
        }
    }

    /** Closes the idle connections; leased ones close when their lease does. */
    @Override
    public void close() {
        synchronized (lock) {
            if (closed) {
                return;
            }
            closed = true;
            for (Server server : servers) {
                server.idle.forEach(this::discarded);
                server.idle.clear();
            }
        }
        if (expiry != null) {
            expiry.cancel(false);
        }
        MBeans.unregister(mbean);
    }

    @Override
    public String getDestination() {
        return destination.name();
    }

    @Override
    public int getSize() {
        return size;
    }

    @Override
    public int getOpen() {
        return open.get();
    }

    @Override
    public int getIdle() {
        synchronized (lock) {
            return servers.stream().mapToInt(server -> server.idle.size()).sum();
        }
    }

    @Override
    public int getInUse() {
        return size - permits.availablePermits();
    }

    @Override
    public int getWaiting() {
        return waiting.get();
    }

    @Override
    public long getFailures() {
        return failures.get();
    }

    // A client of the first of the servers that answers: an idle one that still carries calls
    // (checked when idle for a while), else a new one.
    private Lease lease(List<Server> choices) throws JRfcJniException {
        JRfcJniException failure = null;
        for (Server server : choices) {
            RfcClient client = healthyIdle(server);
            if (client == null) {
                try {
                    client = openTo(server);
                } catch (JRfcJniException e) {
                    if (failure == null) {
                        failure = e;
                    } else {
                        failure.addSuppressed(e);
                    }
                    continue;
                }
            }
            return new Lease(server, client);
        }
        throw failure;
    }

    // The servers up, fewest leases first; among equals one with an idle connection (so that
    // a lone thread keeps its connection), then in turn. Then those down, the one left out
    // longest first.
    private List<Server> candidates() {
        synchronized (lock) {
            checkNotClosed();
            long now = System.nanoTime();
            int start = turn;
            turn = (turn + 1) % servers.size();
            Comparator<Server> order = Comparator.<Server, Boolean>comparing(s -> s.isDown(now))
                    .thenComparingLong(s -> s.isDown(now) ? s.downSince : s.leased)
                    .thenComparing(s -> s.idle.isEmpty())
                    .thenComparingInt(s -> Math.floorMod(s.index - start, servers.size()));
            List<Server> ordered = new ArrayList<>(servers);
            ordered.sort(order);
            return ordered;
        }
    }

    private RfcClient healthyIdle(Server server) {
        long checkNanos = TimeUnit.NANOSECONDS.convert(destination.checkAfterIdle());
        for (RfcClient client = takeIdle(server); client != null; client = takeIdle(server)) {
            if (client.idleNanos() <= checkNanos || client.stillConnected()) {
                return client;
            }
            failures.incrementAndGet();
            synchronized (lock) {
                server.leased--;
                discarded(client);
            }
            LOG.log(Level.INFO, () -> "replacing an idle connection to " + destination.name()
                    + " that the server has closed");
        }
        return null;
    }

    // A new connection to the server, leased; one idle elsewhere closes so that no more than
    // the pool's size stay open.
    private RfcClient openTo(Server server) throws JRfcJniException {
        synchronized (lock) {
            server.leased++;
            // Leases are at most the size: when more are open, one is idle.
            if (open.incrementAndGet() > size) {
                closeOldestIdle();
            }
        }
        try {
            RfcClient client = RfcClient.open(destination, List.of(server.address));
            synchronized (lock) {
                server.downSince = -1;
            }
            return client;
        } catch (JRfcJniException | RuntimeException e) {
            failures.incrementAndGet();
            open.decrementAndGet();
            synchronized (lock) {
                server.leased--;
                if (servers.size() > 1 && !server.isDown(System.nanoTime())) {
                    server.downSince = System.nanoTime();
                    long millis = TimeUnit.MILLISECONDS.convert(destination.retryDown());
                    LOG.log(Level.WARNING, () -> "leaving server " + server.address + " of "
                            + destination.name() + " out for " + millis
                            + " ms: it did not answer");
                }
            }
            throw e;
        }
    }

    private RfcClient takeIdle(Server server) {
        synchronized (lock) {
            checkNotClosed();
            RfcClient client = server.idle.pollFirst();
            if (client != null) {
                server.leased++;
            }
            return client;
        }
    }

    private void closeOldestIdle() {
        Server oldest = null;
        for (Server server : servers) {
            if (!server.idle.isEmpty() && (oldest == null
                    || server.idle.peekLast().idleNanos() > oldest.idle.peekLast().idleNanos())) {
                oldest = server;
            }
        }
        if (oldest != null) {
            discarded(oldest.idle.pollLast());
        }
    }

    private void checkNotClosed() {
        synchronized (lock) {
            if (closed) {
                throw new IllegalStateException("the pool for " + destination.name()
                        + " is closed; make a new RfcClientPool");
            }
        }
    }

    private void giveBack(Server server, RfcClient client) {
        synchronized (lock) {
            server.leased--;
            if (client.isLost()) {
                failures.incrementAndGet();
            }
            if (closed || client.isLost()) {
                discarded(client);
            } else {
                server.idle.addFirst(client);
            }
        }
        permits.release();
    }

    // A leased client taken back in the pool's accounting: closes it.
    private void discarded(RfcClient client) {
        client.close();
        open.decrementAndGet();
    }

    // The oldest idle connections are at the end of each server's list.
    private void closeExpired() {
        long expiryNanos = TimeUnit.NANOSECONDS.convert(destination.idleExpiry());
        int count = 0;
        synchronized (lock) {
            for (Server server : servers) {
                for (Iterator<RfcClient> i = server.idle.descendingIterator(); i.hasNext();) {
                    RfcClient client = i.next();
                    if (client.idleNanos() <= expiryNanos) {
                        break;
                    }
                    i.remove();
                    discarded(client);
                    count++;
                }
            }
        }
        if (count > 0) {
            int closedCount = count;
            LOG.log(Level.DEBUG, () -> "closed " + closedCount + " connection(s) to "
                    + destination.name() + " idle longer than "
                    + destination.idleExpiry().toMillis() + " ms");
        }
    }

    /** One of the destination's servers: its idle connections and how busy it is. */
    final class Server {
        final RfcDestination.Address address;
        final int index = servers.size();
        final Deque<RfcClient> idle = new ArrayDeque<>(); // most recently used first
        int leased;
        long downSince = -1; // System.nanoTime() of the failed open; -1 while it answers

        Server(RfcDestination.Address address) {
            this.address = address;
        }

        boolean isDown(long now) {
            return downSince >= 0 && now - downSince < TimeUnit.NANOSECONDS.convert(destination.retryDown());
        }
    }

    /** One thread's use of one client, until closed. */
    public final class Lease implements AutoCloseable {
        private final Thread owner = Thread.currentThread();
        private final Server server;
        private RfcClient client;

        private Lease(Server server, RfcClient client) {
            this.server = server;
            this.client = client;
        }

        /** The leased client; only for the thread that acquired the lease. */
        public RfcClient client() {
            if (Thread.currentThread() != owner) {
                throw new IllegalStateException("a leased client belongs to the thread "
                        + owner.getName() + " that acquired it");
            }
            if (client == null) {
                throw new IllegalStateException("the lease is closed; acquire a new one from"
                        + " the pool");
            }
            return client;
        }

        /** The server the client is connected to. */
        Server server() {
            return server;
        }

        /** Returns the client to the pool, or closes it when its connection is lost. */
        @Override
        public void close() {
            if (client != null) {
                RfcClient returned = client;
                client = null;
                giveBack(server, returned);
            }
        }
    }
}
