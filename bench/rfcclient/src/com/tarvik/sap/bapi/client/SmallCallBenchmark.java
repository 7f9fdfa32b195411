package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.util.Arrays;

/**
 * A small synchronous call (a CHAR of 10 and an INT each way) through the Java client, to the
 * RFC layer's C server of ECHO_SMALL on threads of this JVM, against the floor.
 *
 * <p>The floor moves the same bytes: one real call is made through a relay that records its
 * request and reply frames as the layer sent them; then a client thread writes the recorded
 * request with one send and reads the reply's known length, over a raw loopback TCP connection
 * with TCP_NODELAY on both ends, to a responder thread that reads the request's length and
 * answers with the recorded reply. The same call through the layer's C client is timed too.
 *
 * <p>Three runs of interleaved rounds; each run's figure per variant is its median round.
 * Prints each run's microseconds per call and the ratios to the floor, then the minimum, median
 * and maximum ratio of the runs; the goal for the Java client is at most 1.1. Every variant's
 * client runs on the main thread, whose CPU time per call is printed beside the elapsed time:
 * on a loaded machine it shows what the client side costs where waits for a processor blur the
 * elapsed times.
 */
public final class SmallCallBenchmark {
    private static final int RUNS = 3;
    private static final int ROUNDS = 11;
    private static final int CALLS = 5_000;
    private static final int VARIANTS = 3;
    private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

    private SmallCallBenchmark() {
    }

    private static int sink;

    private static void smallCall(FunctionCall call) throws JRfcJniException {
        call.setChar("CHAR", 10, "HELLO").setInt("INT", 42).expectChar("CHAR", 10)
                .expectInt("INT").call();
        sink += call.getText("CHAR").length() + call.getInt("INT");
    }

    public static void main(String[] args) throws Exception {
        int port = SmallCallFloor.startServer(3);
        int relay = SmallCallFloor.startRecording();
        if (port == 0 || relay == 0) {
            throw new IllegalStateException("the server or the relay did not start");
        }
        try (RfcClient recorded = RfcClient.open(RfcDestination.loopback("BENCH", relay));
                FunctionCall call = recorded.function("ECHO_SMALL")) {
            smallCall(call);
            if (!"HELLO".equals(call.getText("CHAR")) || call.getInt("INT") != 42) {
                throw new IllegalStateException("ECHO_SMALL did not echo its values");
            }
        }
        long sizes = SmallCallFloor.recorded();
        if (sizes == 0 || !SmallCallFloor.openFloor() || !SmallCallFloor.openLayerClient()) {
            throw new IllegalStateException("no frames recorded, or the floor did not connect");
        }
        System.out.printf("frames: request %d bytes, reply %d bytes; %d calls per round%n",
                sizes >> 16, sizes & 0xffff, CALLS);
        double[] javaRatios = new double[RUNS];
        double[] layerRatios = new double[RUNS];
        double[] javaCpuRatios = new double[RUNS];
        try (RfcClient client = RfcClient.open(RfcDestination.loopback("BENCH", port));
                FunctionCall call = client.function("ECHO_SMALL")) {
            for (int warm = 0; warm < 5; warm++) {
                round(call, new long[VARIANTS][1], new long[VARIANTS][1], 0);
            }
            for (int run = 0; run < RUNS; run++) {
                long[][] times = new long[VARIANTS][ROUNDS];
                long[][] cpu = new long[VARIANTS][ROUNDS];
                for (int r = 0; r < ROUNDS; r++) {
                    round(call, times, cpu, r);
                }
                double java = perCall(times[0]);
                double floor = perCall(times[1]);
                double layer = perCall(times[2]);
                javaRatios[run] = java / floor;
                layerRatios[run] = layer / floor;
                javaCpuRatios[run] = perCall(cpu[0]) / perCall(cpu[2]);
                System.out.printf("run %d: floor %.2f us, Java client %.2f us (%.3f),"
                        + " C client %.2f us (%.3f); client CPU: floor %.2f us, Java %.2f us,"
                        + " C %.2f us%n", run + 1, floor, java, javaRatios[run], layer,
                        layerRatios[run], perCall(cpu[1]), perCall(cpu[0]), perCall(cpu[2]));
            }
        } finally {
            SmallCallFloor.stop();
        }
        report("Java client / floor", javaRatios);
        report("C client / floor   ", layerRatios);
        report("Java client CPU / C client CPU", javaCpuRatios);
    }

    // One round of each variant, in turn, so that they share the machine's state.
    private static void round(FunctionCall call, long[][] times, long[][] cpu, int r)
            throws JRfcJniException {
        long cpuStart = THREADS.getCurrentThreadCpuTime();
        long start = System.nanoTime();
        for (int i = 0; i < CALLS; i++) {
            smallCall(call);
        }
        times[0][r] = System.nanoTime() - start;
        cpu[0][r] = THREADS.getCurrentThreadCpuTime() - cpuStart;
        cpuStart = THREADS.getCurrentThreadCpuTime();
        times[1][r] = checked(SmallCallFloor.floorRound(CALLS));
        cpu[1][r] = THREADS.getCurrentThreadCpuTime() - cpuStart;
        cpuStart = THREADS.getCurrentThreadCpuTime();
        times[2][r] = checked(SmallCallFloor.layerRound(CALLS));
        cpu[2][r] = THREADS.getCurrentThreadCpuTime() - cpuStart;
    }

    private static long checked(long nanos) {
        if (nanos < 0) {
            throw new IllegalStateException("a round trip failed");
        }
        return nanos;
    }

    private static double perCall(long[] times) {
        long[] sorted = times.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2] / 1000.0 / CALLS;
    }

    private static void report(String what, double[] ratios) {
        double[] sorted = ratios.clone();
        Arrays.sort(sorted);
        System.out.printf("%s: min %.3f, median %.3f, max %.3f%n", what, sorted[0],
                sorted[sorted.length / 2], sorted[sorted.length - 1]);
    }
}
