package com.tarvik.sap.bapi.jni;

import java.math.BigDecimal;
import java.math.BigInteger;
import java.math.RoundingMode;
import java.util.Arrays;
import java.util.Random;

/**
 * Packed-decimal round trips: text to packed field and back to text, once through the bridge
 * (RfcParameter.setBcdNum then getBcdNum) and once in pure Java with BigDecimal, on the same
 * values in the same run. Prints nanoseconds per round trip for each.
 *
 * <p>Arguments: [rounds [operations per round]].
 */
public final class BcdRoundTripBenchmark {
    private static final int LENGTH = 8;
    private static final int DECIMALS = 2;
    private static final int VALUES = 1024;

    private BcdRoundTripBenchmark() {
    }

    /** The packed field of {@code length} bytes holding the value with {@code decimals}. */
    static byte[] pack(BigDecimal value, int length, int decimals) {
        BigInteger unscaled = value.setScale(decimals, RoundingMode.UNNECESSARY).unscaledValue();
        String digits = unscaled.abs().toString();
        if (digits.length() > 2 * length - 1) {
            throw new ArithmeticException(value + " does not fit " + length + " bytes");
        }
        byte[] field = new byte[length];
        field[length - 1] = (byte) (unscaled.signum() < 0 ? 0x0D : 0x0C);
        int nibble = 2 * length - 2;
        for (int i = digits.length() - 1; i >= 0; i--, nibble--) {
            int digit = digits.charAt(i) - '0';
            field[nibble >> 1] |= (byte) ((nibble & 1) == 0 ? digit << 4 : digit);
        }
        return field;
    }

    /** The packed field's value as BigDecimal text. */
    static String unpack(byte[] field, int decimals) {
        char[] digits = new char[2 * field.length - 1];
        for (int nibble = 0; nibble < digits.length; nibble++) {
            int bits = field[nibble >> 1];
            int half = (nibble & 1) == 0 ? (bits >> 4) & 0x0F : bits & 0x0F;
            digits[nibble] = (char) ('0' + half);
        }
        BigInteger unscaled = new BigInteger(new String(digits));
        if ((field[field.length - 1] & 0x0F) == 0x0D) {
            unscaled = unscaled.negate();
        }
        return new BigDecimal(unscaled, decimals).toPlainString();
    }

    private static String[] values() {
        Random random = new Random(17);
        String[] values = new String[VALUES];
        for (int i = 0; i < VALUES; i++) {
            long cents = random.nextLong() % 1_000_000_000_000L;
            values[i] = BigDecimal.valueOf(cents, DECIMALS).toPlainString();
        }
        return values;
    }

    private static long bridgeRounds(long list, byte[] name, String[] values, int operations)
            throws JRfcJniException {
        long sink = 0;
        for (int i = 0; i < operations; i++) {
            RfcParameter.setBcdNum(list, 0, name, LENGTH, DECIMALS, values[i % VALUES]);
            sink += RfcParameter.getBcdNum(list, 0, DECIMALS).length();
        }
        return sink;
    }

    private static long javaRounds(String[] values, int operations) {
        long sink = 0;
        for (int i = 0; i < operations; i++) {
            byte[] field = pack(new BigDecimal(values[i % VALUES]), LENGTH, DECIMALS);
            sink += unpack(field, DECIMALS).length();
        }
        return sink;
    }

    private static double median(double[] samples) {
        double[] sorted = samples.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }

    public static void main(String[] args) throws JRfcJniException {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 15;
        int operations = args.length > 1 ? Integer.parseInt(args[1]) : 200_000;
        String[] values = values();
        byte[] name = RfcText.terminated("AMOUNT");
        long list = RfcParameter.initialize_n(1, 2);
        try {
            for (String value : values) {
                RfcParameter.setBcdNum(list, 0, name, LENGTH, DECIMALS, value);
                BigDecimal viaBridge = new BigDecimal(RfcParameter.getBcdNum(list, 0, DECIMALS));
                BigDecimal viaJava = new BigDecimal(unpack(pack(new BigDecimal(value), LENGTH,
                        DECIMALS), DECIMALS));
                if (viaBridge.compareTo(viaJava) != 0) {
                    throw new AssertionError(value + ": bridge " + viaBridge + ", Java " + viaJava);
                }
            }
            long sink = bridgeRounds(list, name, values, operations)
                    + javaRounds(values, operations);
            double[] bridge = new double[rounds];
            double[] java = new double[rounds];
            for (int round = 0; round < rounds; round++) {
                long start = System.nanoTime();
                sink += bridgeRounds(list, name, values, operations);
                bridge[round] = (System.nanoTime() - start) / (double) operations;
                start = System.nanoTime();
                sink += javaRounds(values, operations);
                java[round] = (System.nanoTime() - start) / (double) operations;
            }
            System.out.printf("packed %d bytes, %d decimals, %d rounds of %d round trips%n",
                    LENGTH, DECIMALS, rounds, operations);
            System.out.printf("bridge setBcdNum + getBcdNum: %8.1f ns per round trip (median)%n",
                    median(bridge));
            System.out.printf("pure Java BigDecimal:         %8.1f ns per round trip (median)%n",
                    median(java));
            System.out.printf("bridge / Java: %.2f (checksum %d)%n", median(bridge) / median(java),
                    sink);
        } finally {
            RfcParameter.delete(list);
        }
    }
}
