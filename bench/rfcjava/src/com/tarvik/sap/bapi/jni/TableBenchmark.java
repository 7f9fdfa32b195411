package com.tarvik.sap.bapi.jni;

import java.io.IOException;
import java.math.BigDecimal;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;

/**
 * Internal tables through the bridge's Java row API against the floor, in the same run: rows of
 * 100 bytes are appended with {@link Table#appendRow(byte[])}, then the rows are walked and every
 * field of each is read by name (texts, an int, a double and a packed decimal).
 *
 * <p>The floor is the best hand-written way to do the same job: each row is copied into a
 * native buffer with one GetByteArrayRegion and out with one SetByteArrayRegion into an array
 * it reuses, and the same field values are decoded from that array by hand in plain Java. The
 * old floor, printed beside it for comparison, copies each row out once more and every field
 * with a JNI call of its own, as many calls as the bridge's natives once took.
 *
 * <p>For 1e4, 1e5 and 1e6 rows it prints nanoseconds per row (median of the rounds), rows per
 * second, the ratio to the floor and to the old floor, and the resident memory the table added
 * against its own bytes. Run with a fixed, pre-touched Java heap (see the run_table_bench
 * target).
 *
 * <p>Arguments: [rounds at 1e6 rows].
 */
public final class TableBenchmark {
    private static final Table.Layout LAYOUT = Table.Layout.of("ZBENCH_MESSAGE")
            .field("TYPE", RfcType.CHAR, 1)
            .field("ID", RfcType.CHAR, 20)
            .field("NUMBER", RfcType.NUM, 3)
            .field("MESSAGE", RfcType.CHAR, 40)
            .field("LOG_DATE", RfcType.DATE, 8)
            .field("LOG_TIME", RfcType.TIME, 6)
            .field("ROW", RfcType.INT, 4)
            .field("SCORE", RfcType.FLOAT, 8)
            .field("AMOUNT", RfcType.BCD, 8, 2)
            .field("FLAG", RfcType.CHAR, 2)
            .build();
    private static final int ROW_LENGTH = LAYOUT.rowLength();
    private static final List<Table.Field> FIELDS = LAYOUT.fields();
    private static final int INT_FIELD = 6;
    private static final int FLOAT_FIELD = 7;
    private static final int PACKED_FIELD = 8;
    private static final List<String> TEXT_FIELDS =
            List.of("TYPE", "ID", "NUMBER", "MESSAGE", "LOG_DATE", "LOG_TIME", "FLAG");
    private static final int DISTINCT_ROWS = 1024;

    private TableBenchmark() {
    }

    private static byte[][] rows() {
        byte[][] rows = new byte[DISTINCT_ROWS][];
        for (int i = 0; i < DISTINCT_ROWS; i++) {
            ByteBuffer row = ByteBuffer.allocate(ROW_LENGTH).order(ByteOrder.nativeOrder());
            row.put(ascii(String.format("%-1s%-20s%03d%-40s%s%s", "EWIS".charAt(i % 4),
                    "ZBENCH" + i % 7, i % 1000, "Message text of row " + i, "20261215",
                    String.format("%06d", i % 240000))));
            row.putInt(i).putDouble(i / 8.0);
            row.put(BcdRoundTripBenchmark.pack(BigDecimal.valueOf(i * 37L - 5000, 2), 8, 2));
            row.put(ascii("OK"));
            rows[i] = row.array();
        }
        return rows;
    }

    private static byte[] ascii(String text) {
        return text.getBytes(StandardCharsets.ISO_8859_1);
    }

    private static long residentBytes() throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", "")) * 1024;
            }
        }
        throw new IOException("no VmRSS in /proc/self/status");
    }

    /** Times and resident memory of one round of one variant. */
    private record Round(double appendNanos, double readNanos, long addedBytes) {
    }

    private static Round bridgeRound(JniSettings settings, byte[][] rows, int count, long[] sink)
            throws JRfcJniException, IOException {
        TableFloor.trim();
        long before = residentBytes();
        try (Table table = new Table(settings, LAYOUT, Table.INTERNAL_TABLE)) {
            table.create();
            long start = System.nanoTime();
            for (int i = 0; i < count; i++) {
                table.appendRow(rows[i & (DISTINCT_ROWS - 1)]);
            }
            long appended = System.nanoTime();
            long added = residentBytes() - before;
            long sum = 0;
            long readStart = System.nanoTime();
            for (Table.Row row : table) {
                for (String field : TEXT_FIELDS) {
                    sum += row.getText(field).length();
                }
                sum += row.getInt("ROW");
                sum += (long) row.getDouble("SCORE");
                sum += row.getDecimal("AMOUNT").unscaledValue().intValue();
            }
            long read = System.nanoTime();
            sink[0] += sum;
            return new Round((appended - start) / (double) count,
                    (read - readStart) / (double) count, added);
        }
    }

    /** A floor's buffer with the rows copied in, one GetByteArrayRegion each. */
    private record Filled(long buffer, double appendNanos, long addedBytes) {
    }

    private static Filled filledBuffer(byte[][] rows, int count) throws IOException {
        TableFloor.trim();
        long before = residentBytes();
        long buffer = TableFloor.allocate((long) count * ROW_LENGTH);
        long start = System.nanoTime();
        for (int i = 0; i < count; i++) {
            TableFloor.putRow(buffer, i, ROW_LENGTH, rows[i & (DISTINCT_ROWS - 1)]);
        }
        long appended = System.nanoTime();
        return new Filled(buffer, (appended - start) / (double) count, residentBytes() - before);
    }

    private static Round floorRound(byte[][] rows, int count, long[] sink) throws IOException {
        Filled filled = filledBuffer(rows, count);
        try {
            byte[] row = new byte[ROW_LENGTH];
            ByteBuffer numbers = ByteBuffer.wrap(row).order(ByteOrder.nativeOrder());
            Table.Field intField = FIELDS.get(INT_FIELD);
            Table.Field floatField = FIELDS.get(FLOAT_FIELD);
            Table.Field packedField = FIELDS.get(PACKED_FIELD);
            long sum = 0;
            long start = System.nanoTime();
            for (int i = 0; i < count; i++) {
                TableFloor.getRow(filled.buffer(), i, ROW_LENGTH, row);
                for (int field = 0; field < FIELDS.size(); field++) {
                    if (field != INT_FIELD && field != FLOAT_FIELD && field != PACKED_FIELD) {
                        sum += trimmedText(row, FIELDS.get(field)).length();
                    }
                }
                sum += numbers.getInt(intField.offset());
                sum += (long) numbers.getDouble(floatField.offset());
                sum += unpacked(row, packedField).unscaledValue().intValue();
            }
            long read = System.nanoTime();
            sink[0] += sum;
            return new Round(filled.appendNanos(), (read - start) / (double) count,
                    filled.addedBytes());
        } finally {
            TableFloor.free(filled.buffer());
        }
    }

    private static String trimmedText(byte[] row, Table.Field field) {
        int end = field.offset();
        int limit = field.offset() + field.length();
        while (end < limit && row[end] != 0) {
            end++;
        }
        while (end > field.offset() && row[end - 1] == ' ') {
            end--;
        }
        return new String(row, field.offset(), end - field.offset(), StandardCharsets.UTF_8);
    }

    private static BigDecimal unpacked(byte[] row, Table.Field field) {
        long unscaled = 0;
        int last = field.offset() + field.length() - 1;
        for (int at = field.offset(); at <= last; at++) {
            unscaled = unscaled * 10 + ((row[at] >> 4) & 0x0F);
            if (at < last) {
                unscaled = unscaled * 10 + (row[at] & 0x0F);
            }
        }
        return BigDecimal.valueOf((row[last] & 0x0F) == 0x0D ? -unscaled : unscaled,
                field.decimals());
    }

    private static Round oldFloorRound(byte[][] rows, int count, long[] sink) throws IOException {
        Filled filled = filledBuffer(rows, count);
        try {
            long sum = 0;
            long start = System.nanoTime();
            for (int i = 0; i < count; i++) {
                long base = (long) i * ROW_LENGTH;
                sum += TableFloor.getBytes(filled.buffer(), base, ROW_LENGTH)[0];
                for (Table.Field field : FIELDS) {
                    sum += TableFloor.getBytes(filled.buffer(), base + field.offset(),
                            field.length()).length;
                }
            }
            long read = System.nanoTime();
            sink[0] += sum;
            return new Round(filled.appendNanos(), (read - start) / (double) count,
                    filled.addedBytes());
        } finally {
            TableFloor.free(filled.buffer());
        }
    }

    private static double median(double[] samples) {
        double[] sorted = samples.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }

    public static void main(String[] args) throws Exception {
        int roundsAtMillion = args.length > 0 ? Integer.parseInt(args[0]) : 7;
        byte[][] rows = rows();
        long[] sink = {0};
        try (JniSettings settings = new JniSettings()) {
            // Warm-up: compile both loops before anything is measured.
            for (int i = 0; i < 5; i++) {
                bridgeRound(settings, rows, 100_000, sink);
                floorRound(rows, 100_000, sink);
                oldFloorRound(rows, 100_000, sink);
            }
            System.out.printf("rows of %d bytes, %d fields; ns per row, median of the rounds%n",
                    ROW_LENGTH, FIELDS.size());
            System.out.printf("%9s %6s | %9s %9s %6s | %9s %9s %6s | %11s %6s | %9s %9s | %15s%n",
                    "rows", "rounds", "append", "floor", "ratio", "read", "floor", "ratio",
                    "rows/s", "ratio", "RSS/bytes", "floor", "old floor ratio");
            for (int count : new int[] {10_000, 100_000, 1_000_000}) {
                int rounds = Math.max(roundsAtMillion, roundsAtMillion * 1_000_000 / count / 10);
                double[][] bridge = new double[3][rounds];
                double[][] floor = new double[3][rounds];
                double[] oldFloor = new double[rounds];
                for (int round = 0; round < rounds; round++) {
                    Round b = bridgeRound(settings, rows, count, sink);
                    Round f = floorRound(rows, count, sink);
                    bridge[0][round] = b.appendNanos();
                    bridge[1][round] = b.readNanos();
                    bridge[2][round] = b.addedBytes();
                    floor[0][round] = f.appendNanos();
                    floor[1][round] = f.readNanos();
                    floor[2][round] = f.addedBytes();
                    Round old = oldFloorRound(rows, count, sink);
                    oldFloor[round] = old.appendNanos() + old.readNanos();
                }
                double tableBytes = (double) count * ROW_LENGTH;
                double bridgeRow = median(bridge[0]) + median(bridge[1]);
                double floorRow = median(floor[0]) + median(floor[1]);
                System.out.printf("%9d %6d | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %11.0f %6.2f"
                        + " | %9.3f %9.3f | %15.2f%n",
                        count, rounds, median(bridge[0]), median(floor[0]),
                        median(bridge[0]) / median(floor[0]), median(bridge[1]),
                        median(floor[1]), median(bridge[1]) / median(floor[1]),
                        1e9 / bridgeRow, bridgeRow / floorRow, median(bridge[2]) / tableBytes,
                        median(floor[2]) / tableBytes, bridgeRow / median(oldFloor));
            }
        }
        System.out.printf("(checksum %d)%n", sink[0]);
    }
}
