package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.rfcserver.FunctionModule;
import com.tarvik.sap.bapi.rfcserver.RfcFunctionServer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * A small call (a text and a number there and back) to a Java server in this JVM, through the
 * checked by-name API and typed by hand, in alternating rounds of the same size. Prints the
 * median time per call of each and their ratio; the goal is a ratio of at most 1.05.
 */
public final class CheckedCallBenchmark {
    private static final int ROUNDS = 21;
    private static final int CALLS = 2_000;

    private CheckedCallBenchmark() {
    }

    interface Round {
        void call(FunctionCall call) throws JRfcJniException;
    }

    public static void main(String[] args) throws Exception {
        FunctionModule small = FunctionModule.named("Z_SMALL")
                .changing("TEXT", RfcType.CHAR, 20)
                .changing("NUMBER", RfcType.INT, 4)
                .implementation(call -> call.set("TEXT", call.get("TEXT"))
                        .set("NUMBER", call.get("NUMBER")))
                .build();
        Path directory = Files.createTempDirectory("interfaces-bench");
        try (RfcFunctionServer server = RfcFunctionServer.builder().module(small)
                .transactionFile(directory.resolve("transactions.log")).start();
                RfcClient client = RfcClient.open(
                        RfcDestination.loopback("BENCH", server.port()));
                FunctionCall checked = client.function("Z_SMALL");
                FunctionCall byHand = client.function("Z_SMALL")) {
            Round checkedRound = c -> {
                c.set("TEXT", "hello").set("NUMBER", 42).call();
                consume(c.get("TEXT"), c.get("NUMBER"));
            };
            Round byHandRound = c -> {
                c.setChar("TEXT", 20, "hello").setInt("NUMBER", 42).expectChar("TEXT", 20)
                        .expectInt("NUMBER").call();
                consume(c.getText("TEXT"), c.getInt("NUMBER"));
            };
            long[] checkedTimes = new long[ROUNDS];
            long[] byHandTimes = new long[ROUNDS];
            for (int warm = 0; warm < 3; warm++) {
                time(checked, checkedRound);
                time(byHand, byHandRound);
            }
            for (int r = 0; r < ROUNDS; r++) {
                checkedTimes[r] = time(checked, checkedRound);
                byHandTimes[r] = time(byHand, byHandRound);
            }
            double checkedMicros = median(checkedTimes) / 1000.0 / CALLS;
            double byHandMicros = median(byHandTimes) / 1000.0 / CALLS;
            System.out.printf("checked by name: %.2f us per call%n", checkedMicros);
            System.out.printf("typed by hand:   %.2f us per call%n", byHandMicros);
            System.out.printf("ratio: %.3f (goal: at most 1.05)%n", checkedMicros / byHandMicros);
        } finally {
            Files.deleteIfExists(directory.resolve("transactions.log"));
            Files.deleteIfExists(directory);
        }
    }

    private static int sink;

    private static void consume(Object text, Object number) {
        sink += text.hashCode() + number.hashCode();
    }

    private static long time(FunctionCall call, Round round) throws JRfcJniException {
        long start = System.nanoTime();
        for (int i = 0; i < CALLS; i++) {
            round.call(call);
        }
        return System.nanoTime() - start;
    }

    private static long median(long[] times) {
        long[] sorted = times.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }
}
