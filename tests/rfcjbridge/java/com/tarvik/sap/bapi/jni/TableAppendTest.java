package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.z;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.RegisterExtension;

/**
 * Rows appended one after the other, which the table sends to the native table in batches:
 * every reader, writer and call sees them where and when it would see rows appended one by one,
 * at every row length around the RFC layer's 64 KiB blocks and the batch's 16 KiB.
 */
class TableAppendTest {
    private static final int BLOCK_BYTES = 64 * 1024;
    private static final int BATCH_BYTES = 16 * 1024;
    private static final int[] ROW_LENGTHS = {1, 7, 100, 5461, 5462, 8191, 8192, 8193, 16384,
        32769, 65535, 65536, 65537};

    /** The echo server's ROWS: NAME CHAR 20, AMOUNT BCD 8, QUANTITY INT 4, CODE CHAR 8. */
    private static final Table.Layout ECHO_ROW = Table.Layout.of("ECHO_ROW")
            .field("NAME", RfcType.CHAR, 20).field("AMOUNT", RfcType.BCD, 8, 2)
            .field("QUANTITY", RfcType.INT, 4).field("CODE", RfcType.CHAR, 8).build();

    @RegisterExtension
    final OpenTables open = new OpenTables();

    private static Table.Layout layoutOf(int rowLength) {
        return Table.Layout.of("ZAPPEND_" + rowLength).field("DATA", RfcType.BYTE, rowLength)
                .build();
    }

    // The bytes of row `seed`, `length` long (shorter or longer than a row, for the fill rule).
    private static byte[] bytesOf(int seed, int length) {
        byte[] row = new byte[length];
        for (int at = 0; at < length; at++) {
            row[at] = (byte) (seed * 31 + at * 7 + 1);
        }
        return row;
    }

    // What the table holds for appended bytes: cut at the row length, or followed by zeros.
    private static byte[] stored(byte[] bytes, int rowLength) {
        return Arrays.copyOf(bytes, rowLength);
    }

    private static void assertRows(List<byte[]> expected, Table table, String where)
            throws JRfcJniException {
        assertEquals(expected.size(), table.rowCount(), where);
        for (Table.Row row : table) {
            assertArrayEquals(expected.get(row.index()), row.getHex("DATA"),
                    where + ", row " + row.index());
        }
    }

    /**
     * Appends runs of rows and, between them, each other operation in turn, checking the table
     * against a list of the rows it should hold: the operations read, write, insert and delete
     * rows while a batch is pending.
     */
    @Test
    void appendedRowsAreWhereEveryOtherOperationExpectsThem() throws JRfcJniException {
        for (int rowLength : ROW_LENGTHS) {
            int rowsPerBlock = Math.max(1, BLOCK_BYTES / rowLength);
            int runRows = Math.max(3, BATCH_BYTES / rowLength + 2);
            Table table = open.internalTable(layoutOf(rowLength));
            List<byte[]> expected = new ArrayList<>();
            Random random = new Random(rowLength);
            int seed = 0;
            for (int step = 0; expected.size() < 2 * rowsPerBlock + runRows; step++) {
                String where = rowLength + "-byte rows, step " + step;
                for (int i = random.nextInt(runRows) + 1; i > 0; i--, seed++) {
                    byte[] bytes = bytesOf(seed, rowLength - 1 + random.nextInt(3));
                    table.appendRow(bytes);
                    expected.add(stored(bytes, rowLength));
                }
                int some = random.nextInt(expected.size());
                switch (step % 8) {
                    case 0 -> assertEquals(expected.size(), table.rowCount(), where);
                    case 1 -> assertArrayEquals(expected.get(some), table.getRow(some), where);
                    case 2 -> {
                        table.lockRow(some);
                        byte[] bytes = bytesOf(seed++, rowLength);
                        table.setHex("DATA", bytes);
                        table.updateRow(some);
                        expected.set(some, bytes);
                    }
                    case 3 -> {
                        byte[] bytes = bytesOf(seed++, rowLength);
                        table.insertRow(some, bytes);
                        expected.add(some, bytes);
                    }
                    case 4 -> {
                        table.deleteRow(some);
                        expected.remove(some);
                    }
                    case 5 -> {
                        byte[] bytes = bytesOf(seed++, rowLength);
                        table.newRow().setHex("DATA", bytes);
                        expected.add(bytes);
                    }
                    case 6 -> {
                        table.appendEmptyRow();
                        expected.add(new byte[rowLength]);
                    }
                    default -> assertRows(expected, table, where);
                }
            }
            assertRows(expected, table, rowLength + "-byte rows");
            table.clearCache();
            for (int i = 0; i < expected.size(); i++) {
                assertArrayEquals(expected.get(i), table.getRow(i), rowLength + "-byte row " + i);
            }
            table.close();
        }
    }

    @Test
    void rowsAppendedAfterTheTableJoinedAListAreSentByTheCall() throws Exception {
        PartnerServer server = PartnerServer.thread();
        Connection connection = new Connection();
        long record = connection.initialize();
        connection.open(record, z(server.connectString()));
        try (RfcParameter out = new RfcParameter(1); RfcParameter in = new RfcParameter(1);
                RfcTableParameter tables = new RfcTableParameter(1)) {
            in.export("ROW_COUNT", RfcType.INT);
            Table rows = open.internalTable(ECHO_ROW);
            tables.add("ROWS", rows);
            List<byte[]> sent = new ArrayList<>();
            for (int round = 1; round <= 3; round++) {
                for (int i = 0; i < 1000; i++) {
                    byte[] bytes = bytesOf(sent.size(), ECHO_ROW.rowLength());
                    rows.appendRow(bytes);
                    sent.add(bytes);
                }
                assertEquals(0, connection.callReceive(record, z("ECHO"), out.handle(),
                        in.handle(), tables.handle()));
                tables.updateTables();
                assertEquals(sent.size(), in.getInt("ROW_COUNT"), "round " + round);
                assertEquals(sent.size(), rows.rowCount());
                for (Table.Row row : rows) {
                    assertArrayEquals(sent.get(row.index()), row.bytes(), "row " + row.index());
                }
            }
        } finally {
            connection.close(record);
        }
    }

    @Test
    void theRecordHandedOutHoldsEveryRowAppended() throws JRfcJniException {
        Table table = open.internalTable(layoutOf(10));
        for (int i = 0; i < 100; i++) {
            table.appendRow(bytesOf(i, 10));
        }
        long record = table.record();
        assertEquals(100, table.getRowCount(record));
        assertArrayEquals(bytesOf(99, 10), table.getRow(record, 99));
    }

    @Test
    void aRefusedRowEndsTheBatchAfterTheRowsBeforeIt() throws JRfcJniException {
        Table table = open.internalTable(layoutOf(10));
        for (int i = 0; i < 5; i++) {
            table.appendRow(bytesOf(i, 10));
        }
        // The null row's zero-filled line is appended after the pending rows, then refused.
        bridgeError(() -> table.appendRow(null), "IllegalArgument2",
                "{byte[] row = null} - appendRow(long, byte[])");
        table.appendRow(bytesOf(5, 10));
        assertEquals(7, table.rowCount());
        assertArrayEquals(bytesOf(4, 10), table.getRow(4));
        assertArrayEquals(new byte[10], table.getRow(5));
        assertArrayEquals(bytesOf(5, 10), table.getRow(6));

        // Closed with rows pending, the table refuses the next one.
        table.appendRow(bytesOf(6, 10));
        table.appendRow(bytesOf(7, 10));
        table.close();
        bridgeError(() -> table.appendRow(bytesOf(8, 10)), "IllegalArgument2",
                "{long table = 0} - appendRow(long, byte[])");
    }

    @Test
    void theBatchNativeChecksItsRowsBeforeAppendingAny() throws JRfcJniException {
        Table table = open.internalTable(layoutOf(10));
        long record = table.record();
        byte[] rows = new byte[30];
        int[][] refused = {{-1, 1}, {0, -1}, {0, 4}, {3, 1}, {2, 2}, {Integer.MAX_VALUE, 1},
            {1, Integer.MAX_VALUE}};
        for (int[] range : refused) {
            bridgeError(() -> table.appendRowsHeld(record, rows, range[0], range[1]),
                    "IllegalArgument2", "{" + range[1] + " rows from row " + range[0]
                            + ", of 10 bytes, in 30 bytes} - appendRow(long, byte[])");
        }
        bridgeError(() -> table.appendRowsHeld(record, null, 0, 1), "IllegalArgument2",
                "{byte[] argument = null} - appendRow(long, byte[])");
        assertEquals(0, table.getRowCount(record));
        System.arraycopy(bytesOf(1, 10), 0, rows, 10, 10);
        System.arraycopy(bytesOf(2, 10), 0, rows, 20, 10);
        assertEquals(2, table.appendRowsHeld(record, rows, 1, 2));
        assertEquals(0, table.appendRowsHeld(record, rows, 3, 0));
        assertArrayEquals(bytesOf(2, 10), table.getRow(record, 1));
        assertEquals(2, table.getRowCount(record));
    }
}
