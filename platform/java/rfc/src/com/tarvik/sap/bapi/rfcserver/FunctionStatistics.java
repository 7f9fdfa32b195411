package com.tarvik.sap.bapi.rfcserver;

import java.beans.ConstructorProperties;

/** One function module's calls on a server, as its MBean shows them. */
public final class FunctionStatistics {
    private final String name;
    private final long calls;
    private final long failures;
    private final long medianMicros;
    private final long p90Micros;
    private final long p99Micros;
    private final long maxMicros;

    @ConstructorProperties({"name", "calls", "failures", "medianMicros", "p90Micros", "p99Micros",
            "maxMicros"})
    public FunctionStatistics(String name, long calls, long failures, long medianMicros,
            long p90Micros, long p99Micros, long maxMicros) {
        this.name = name;
        this.calls = calls;
        this.failures = failures;
        this.medianMicros = medianMicros;
        this.p90Micros = p90Micros;
        this.p99Micros = p99Micros;
        this.maxMicros = maxMicros;
    }

    public String getName() {
        return name;
    }

    /** Calls served, ABAP exceptions and failures included. */
    public long getCalls() {
        return calls;
    }

    /** Calls whose implementation threw something other than an ABAP exception. */
    public long getFailures() {
        return failures;
    }

    /** Half the calls took at most this long (within an eighth). */
    public long getMedianMicros() {
        return medianMicros;
    }

    public long getP90Micros() {
        return p90Micros;
    }

    public long getP99Micros() {
        return p99Micros;
    }

    public long getMaxMicros() {
        return maxMicros;
    }
}
