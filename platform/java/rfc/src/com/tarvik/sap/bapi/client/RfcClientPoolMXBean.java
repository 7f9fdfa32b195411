package com.tarvik.sap.bapi.client;

/**
 * What a pool shows through JMX, as {@code com.tarvik.sap.bapi:type=Pool,name=<destination>}.
 */
public interface RfcClientPoolMXBean {
    /** The destination's name. */
    String getDestination();

    /** The most connections the pool keeps open. */
    int getSize();

    /** Connections open now, idle or leased. */
    int getOpen();

    /** Open connections waiting in the pool. */
    int getIdle();

    /** Connections leased to threads. */
    int getInUse();

    /** Threads waiting in {@code acquire()} for a connection. */
    int getWaiting();

    /** Acquires that timed out, connections that could not be opened, and connections lost. */
    long getFailures();
}
