package com.tarvik.sap.bapi.rfcserver;

import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.atomic.LongAdder;

/**
 * Call durations in microseconds, counted in buckets eight to an octave, so that memory stays
 * fixed however many calls are counted and a percentile is off by at most an eighth. Server
 * threads record at once without contending for a bucket or the maximum: each bucket is an
 * adder, and the maximum is written only when a call exceeds it.
 */
final class LatencyHistogram {
    private static final int SUB_BUCKETS = 8;
    private static final int SUB_BITS = 3;
    private static final int OCTAVES = 40; // up to about twelve days
    private final LongAdder[] counts = new LongAdder[(OCTAVES + 1) * SUB_BUCKETS];
    private final AtomicLong max = new AtomicLong();

    LatencyHistogram() {
        for (int i = 0; i < counts.length; i++) {
            counts[i] = new LongAdder();
        }
    }

    void record(long micros) {
        long value = Math.max(micros, 0);
        counts[Math.min(index(value), counts.length - 1)].increment();
        if (value > max.get()) {
            max.accumulateAndGet(value, Math::max);
        }
    }

    long count() {
        long total = 0;
        for (LongAdder bucket : counts) {
            total += bucket.sum();
        }
        return total;
    }

    long max() {
        return max.get();
    }

    /** The duration that {@code fraction} of the calls did not exceed (0 without calls). */
    long percentile(double fraction) {
        long total = count();
        long rank = (long) Math.ceil(fraction * total);
        long seen = 0;
        for (int i = 0; i < counts.length && total > 0; i++) {
            seen += counts[i].sum();
            if (seen >= Math.max(rank, 1)) {
                return Math.min(upperBound(i), max.get());
            }
        }
        return 0;
    }

    // Values below 8 have a bucket each; above, octave o (value in [2^o, 2^(o+1))) has eight.
    private static int index(long value) {
        if (value < SUB_BUCKETS) {
            return (int) value;
        }
        int octave = 63 - Long.numberOfLeadingZeros(value);
        int sub = (int) (value >>> (octave - SUB_BITS)) - SUB_BUCKETS;
        return (octave - SUB_BITS + 1) * SUB_BUCKETS + sub;
    }

    private static long upperBound(int index) {
        if (index < SUB_BUCKETS) {
            return index;
        }
        int octave = index / SUB_BUCKETS + SUB_BITS - 1;
        int sub = index % SUB_BUCKETS;
        return ((long) (SUB_BUCKETS + sub + 1) << (octave - SUB_BITS)) - 1;
    }
}
