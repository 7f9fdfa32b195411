package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import java.util.ArrayDeque;
import java.util.Deque;
import java.util.concurrent.Semaphore;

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
 */
public final class RfcClientPool implements AutoCloseable {
    private final RfcDestination destination;
    private final Semaphore permits;
    private final Deque<RfcClient> idle = new ArrayDeque<>();
    private boolean closed;

    /** A pool of at most {@code size} open connections to the destination. */
    public RfcClientPool(RfcDestination destination, int size) {
        if (size < 1) {
            throw new IllegalArgumentException("a pool holds at least one connection");
        }
        this.destination = destination;
        this.permits = new Semaphore(size, true);
    }

    public RfcDestination destination() {
        return destination;
    }

    /** A client for the calling thread; waits while every connection is leased. */
    public Lease acquire() throws JRfcJniException, InterruptedException {
        permits.acquire();
        try {
            RfcClient client = takeIdle();
            return new Lease(client != null ? client : RfcClient.open(destination));
        } catch (JRfcJniException | RuntimeException e) {
            permits.release();
            throw e;
        }
    }

    /** Closes the idle connections; leased ones close when their lease does. */
    @Override
    public void close() {
        synchronized (idle) {
            closed = true;
            idle.forEach(RfcClient::close);
            idle.clear();
        }
    }

    private RfcClient takeIdle() {
        synchronized (idle) {
            if (closed) {
                throw new IllegalStateException("the pool for " + destination.name()
                        + " is closed");
            }
            return idle.pollFirst();
        }
    }

    private void giveBack(RfcClient client) {
        synchronized (idle) {
            if (closed || client.isLost()) {
                client.close();
            } else {
                idle.addFirst(client);
            }
        }
        permits.release();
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
                throw new IllegalStateException("the lease is closed");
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
