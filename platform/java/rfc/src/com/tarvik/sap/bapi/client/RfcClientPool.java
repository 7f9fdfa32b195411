package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.monitor.MBeans;
import java.lang.System.Logger.Level;
import java.util.ArrayDeque;
import java.util.Deque;
import java.util.Iterator;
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
    private final Deque<RfcClient> idle = new ArrayDeque<>(); // most recently used first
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
        long expiryMillis = destination.idleExpiry().toMillis();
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
        checkNotClosed();
        long timeout = destination.acquireTimeout().toMillis();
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
            return new Lease(healthyClient());
        } catch (JRfcJniException | RuntimeException e) {
            permits.release();
            throw e;
        }
    }

    /** Closes the idle connections; leased ones close when their lease does. */
    @Override
    public void close() {
        synchronized (idle) {
            if (closed) {
                return;
            }
            closed = true;
            idle.forEach(this::discard);
            idle.clear();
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
        synchronized (idle) {
            return idle.size();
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

    // An idle client that still carries calls (checked when idle for a while), else a new one.
    private RfcClient healthyClient() throws JRfcJniException {
        long checkNanos = destination.checkAfterIdle().toNanos();
        for (RfcClient client = takeIdle(); client != null; client = takeIdle()) {
            if (client.idleNanos() <= checkNanos || client.stillConnected()) {
                return client;
            }
            failures.incrementAndGet();
            discard(client);
            LOG.log(Level.INFO, () -> "replacing an idle connection to " + destination.name()
                    + " that the server has closed");
        }
        try {
            RfcClient client = RfcClient.open(destination);
            open.incrementAndGet();
            return client;
        } catch (JRfcJniException | RuntimeException e) {
            failures.incrementAndGet();
            throw e;
        }
    }

    private RfcClient takeIdle() {
        synchronized (idle) {
            checkNotClosed();
            return idle.pollFirst();
        }
    }

    private void checkNotClosed() {
        synchronized (idle) {
            if (closed) {
                throw new IllegalStateException("the pool for " + destination.name()
                        + " is closed; make a new RfcClientPool");
            }
        }
    }

    private void giveBack(RfcClient client) {
        synchronized (idle) {
            if (client.isLost()) {
                failures.incrementAndGet();
            }
            if (closed || client.isLost()) {
                discard(client);
            } else {
                idle.addFirst(client);
            }
        }
        permits.release();
    }

    private void discard(RfcClient client) {
        client.close();
        open.decrementAndGet();
    }

    // The oldest idle connections are at the end.
    private void closeExpired() {
        long expiryNanos = destination.idleExpiry().toNanos();
        int count = 0;
        synchronized (idle) {
            for (Iterator<RfcClient> i = idle.descendingIterator(); i.hasNext();) {
                RfcClient client = i.next();
                if (client.idleNanos() <= expiryNanos) {
                    break;
                }
                i.remove();
                discard(client);
                count++;
            }
        }
        if (count > 0) {
            int closedCount = count;
            LOG.log(Level.DEBUG, () -> "closed " + closedCount + " connection(s) to "
                    + destination.name() + " idle longer than "
                    + destination.idleExpiry().toMillis() + " ms");
        }
    }

    /** One thread's use of one client, until closed. */
    public final class Lease implements AutoCloseable {
        private final Thread owner = Thread.currentThread();
        private RfcClient client;

        private Lease(RfcClient client) {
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

        /** Returns the client to the pool, or closes it when its connection is lost. */
        @Override
        public void close() {
            if (client != null) {
                RfcClient returned = client;
                client = null;
                giveBack(returned);
            }
        }
    }
}
