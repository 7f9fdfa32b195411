package com.tarvik.sap.bapi.rfcserver;

import java.util.List;

/**
 * What a running server shows through JMX, as
 * {@code com.tarvik.sap.bapi:type=Server,name=<program name>}.
 */
public interface RfcFunctionServerMXBean {
    /** The program name the server tells its callers. */
    String getName();

    int getPort();

    /** Server threads, each serving one connection at a time. */
    int getThreads();

    /** Threads running a function module now. */
    int getActiveThreads();

    /** Calls of function modules served. */
    long getRequests();

    /** Calls whose implementation threw something other than an ABAP exception. */
    long getFailures();

    /** Calls answered with an ABAP exception the implementation raised. */
    long getAbapExceptions();

    /** Per function module: calls, failures and durations. */
    List<FunctionStatistics> getFunctions();
}
