package com.tarvik.sap.bapi.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.BufferedReader;
import java.io.InputStreamReader;

/** The GnuCOBOL packed-decimal oracle of the codec tests, one packed value a line. */
final class PackedOracle {
    private PackedOracle() {
    }

    /** A field of n bytes with d decimals: the value's text and its bytes in hexadecimal. */
    record Value(int n, int d, String text, String hex, String line) {
    }

    interface Check {
        void check(Value value) throws Exception;
    }

    /** Checks every value of the oracle; without cobc at configuration the test is skipped. */
    static void forEachValue(Check check) throws Exception {
        String oracle = System.getProperty("packed.oracle", "");
        assumeTrue(!oracle.isEmpty(), "cobc was not found when the build was configured");
        int checked = 0;
        Process process = new ProcessBuilder(oracle).redirectErrorStream(true).start();
        try (BufferedReader lines = new BufferedReader(
                new InputStreamReader(process.getInputStream(), RfcText.CHARSET))) {
            for (String line = lines.readLine(); line != null; line = lines.readLine()) {
                String[] fields = line.trim().split("\\s+");
                check.check(new Value(Integer.parseInt(fields[0]), Integer.parseInt(fields[1]),
                        fields[2], fields[3], line));
                checked++;
            }
        } finally {
            assertEquals(0, process.waitFor());
        }
        assertTrue(checked > 300, "oracle lines checked: " + checked);
    }
}
