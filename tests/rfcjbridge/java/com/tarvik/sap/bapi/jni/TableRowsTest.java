package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.math.BigDecimal;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.RegisterExtension;
import org.junit.jupiter.api.function.Executable;

/**
 * Rows through the Java row API, whose fields are decoded and encoded in Java: byte-exact at
 * every row length around the RFC layer's 64 KiB blocks, one row read per row walked, and the
 * field natives' refusals kept.
 */
class TableRowsTest {
    private static final int BLOCK_BYTES = 64 * 1024;
    private static final int SPLIT_ROWS = 7;
    private static final int[] ROW_LENGTHS = {1, 2, 3, 6, 7, 99, 100, 101, 21845, 21846, 32767,
        32768, 32769, 65535, 65536, 65537};

    /** TEXT CHAR 5, COUNT INT 4, FLAG CHAR 1, as the native tests' layout. */
    private static final Table.Layout SMALL = Table.Layout.of("ZSMALL")
            .field("TEXT", RfcType.CHAR, 5)
            .field("COUNT", RfcType.INT, 4)
            .field("FLAG", RfcType.CHAR, 1)
            .build();

    @RegisterExtension
    final OpenTables open = new OpenTables();

    // Rows of seven bytes or more: HEAD CHAR 2, DATA BYTE, TAIL INT 4; shorter ones are all DATA.
    private static Table.Layout layoutOf(int rowLength) {
        Table.Builder builder = Table.Layout.of("ZROW_" + rowLength);
        if (rowLength < SPLIT_ROWS) {
            return builder.field("DATA", RfcType.BYTE, rowLength).build();
        }
        return builder.field("HEAD", RfcType.CHAR, 2).field("DATA", RfcType.BYTE, rowLength - 6)
                .field("TAIL", RfcType.INT, 4).build();
    }

    // Row i's bytes: "R" and a letter, bytes that differ from row to row, and i.
    private static byte[] rowBytes(int rowLength, int i) {
        ByteBuffer row = ByteBuffer.allocate(rowLength).order(ByteOrder.nativeOrder());
        if (rowLength < SPLIT_ROWS) {
            for (int at = 0; at < rowLength; at++) {
                row.put((byte) (i * 31 + at * 7 + 1));
            }
            return row.array();
        }
        row.put((byte) 'R').put((byte) ('A' + i % 26));
        for (int at = 2; at < rowLength - 4; at++) {
            row.put((byte) (i * 31 + at * 7 + 1));
        }
        return row.putInt(i).array();
    }

    private static byte[] data(byte[] row) {
        return row.length < SPLIT_ROWS ? row : Arrays.copyOfRange(row, 2, row.length - 4);
    }

    @Test
    void rowsOfEveryLengthAroundTheBlocksAreWrittenAndReadByteExact() throws JRfcJniException {
        for (int rowLength : ROW_LENGTHS) {
            int rowsPerBlock = Math.max(1, BLOCK_BYTES / rowLength);
            int count = rowsPerBlock + 2;
            Table table = open.internalTable(layoutOf(rowLength));
            for (int i = 0; i < count; i++) {
                byte[] row = rowBytes(rowLength, i);
                if (i % 2 == 0) {
                    table.appendRow(row);
                    continue;
                }
                Table.Row added = table.newRow();
                added.setHex("DATA", data(row));
                if (rowLength >= SPLIT_ROWS) {
                    added.setText("HEAD", "R" + (char) ('A' + i % 26));
                    added.setInt("TAIL", i);
                }
            }
            // The last row of the first block, edited on a locked copy and written back.
            int edited = rowsPerBlock - 1;
            byte[] editedRow = rowBytes(rowLength, count + edited);
            table.lockRow(edited);
            table.setHex("DATA", data(editedRow));
            if (rowLength >= SPLIT_ROWS) {
                table.setText("HEAD", "R" + (char) ('A' + (count + edited) % 26));
                table.setInt("TAIL", count + edited);
            }
            table.updateRow(edited);
            table.clearCache();

            assertEquals(count, table.rowCount());
            for (Table.Row row : table) {
                int i = row.index();
                byte[] expected = i == edited ? editedRow : rowBytes(rowLength, i);
                String where = "row " + i + " of " + rowLength + " bytes";
                assertArrayEquals(data(expected), row.getHex("DATA"), where);
                if (rowLength >= SPLIT_ROWS) {
                    assertEquals(new String(expected, 0, 2, RfcText.CHARSET),
                            row.getText("HEAD"), where);
                    assertEquals(i == edited ? count + edited : i, row.getInt("TAIL"), where);
                }
                assertArrayEquals(expected, row.bytes(), where);
            }
            table.close();
        }
    }

    @Test
    void walkingReadsEachRowOnceWhateverItsFields() throws JRfcJniException {
        Table table = open.internalTable(SMALL);
        for (int i = 0; i < 50; i++) {
            Table.Row row = table.newRow();
            row.setText("TEXT", "r" + i);
            row.setInt("COUNT", i);
            row.setText("FLAG", "X");
        }
        table.clearCache();
        long reads = TableHooks.callCount("ItGetLine");
        int sum = 0;
        for (Table.Row row : table) {
            assertEquals("r" + row.index(), row.getText("TEXT"));
            assertEquals("X", row.getText("FLAG"));
            assertArrayEquals(row.getHex("TEXT"), table.getHex("TEXT"));
            sum += row.getInt("COUNT");
        }
        assertEquals(50 * 49 / 2, sum);
        assertEquals(50, TableHooks.callCount("ItGetLine") - reads);
    }

    @Test
    void rowsReadAheadByAWalkStayEqualToTheTable() throws JRfcJniException {
        Table table = open.internalTable(SMALL);
        int count = 300;
        for (int i = 0; i < count; i++) {
            table.appendRow(TableTest.row("r" + i, i));
        }
        // Writes during a walk go to the row walked, and reading an earlier row again sees them.
        for (Table.Row row : table) {
            assertEquals("r" + row.index(), row.getText("TEXT"));
            if (row.index() % 3 == 0) {
                row.setInt("COUNT", -row.index());
            }
            if (row.index() % 3 == 1 && row.index() > 3) {
                assertEquals(4 - row.index(), table.row(row.index() - 4).getInt("COUNT"));
            }
        }
        assertEquals(-3, table.row(3).getInt("COUNT"));
        assertEquals(4, table.row(4).getInt("COUNT"));
        // The first row read ahead, written after writes to later ones.
        table.row(0).setInt("COUNT", 1000);
        assertArrayEquals(TableTest.row("r0", 1000), table.getRow(table.record(), 0));
        assertArrayEquals(TableTest.row("r297", -297), table.getRow(table.record(), 297));
        // A row written back from a locked copy, met again by a walk.
        table.lockRow(5);
        table.setText("TEXT", "lock");
        table.updateRow(5);
        assertEquals("r6", table.row(6).getText("TEXT"));
        assertEquals("lock", table.row(5).getText("TEXT"));
        table.deleteRow(7);
        for (Table.Row row : table) {
            int i = row.index() < 7 ? row.index() : row.index() + 1;
            int number = i == 0 ? 1000 : i % 3 == 0 ? -i : i;
            byte[] expected = TableTest.row(i == 5 ? "lock" : "r" + i, number);
            assertArrayEquals(expected, row.bytes(), "row " + row.index());
            assertArrayEquals(expected, table.getRow(table.record(), row.index()));
        }
    }

    @Test
    void theRowApiRefusesAsTheFieldNativesDo() throws Throwable {
        Table table = open.internalTable(SMALL);
        long record = table.record();
        table.appendRow(new byte[10]);
        table.getRow(0);
        table.appendRow(new byte[10]);
        // No current row: the native refusal and the Java one name the same operation.
        List<Executable[]> noRow = List.of(
                new Executable[] {() -> table.getInt("COUNT"), () -> table.getInt(record, 1)},
                new Executable[] {() -> table.getText("TEXT"), () -> table.getBytes(record, 0)},
                new Executable[] {() -> table.getHex("TEXT"), () -> table.getHex(record, 0)},
                new Executable[] {() -> table.getDecimal("TEXT"),
                    () -> table.getBcdNum(record, 0)},
                new Executable[] {() -> table.setInt("COUNT", 1), () -> table.setInt(record, 1, 1)},
                new Executable[] {() -> table.setText("TEXT", "A"),
                    () -> table.setBytes(record, 0, Expect.z("A"))},
                new Executable[] {() -> table.setDecimal("TEXT", BigDecimal.ONE),
                    () -> table.setBcdNum(record, 0, "1")},
                new Executable[] {() -> table.setDouble("COUNT", 1),
                    () -> table.setDouble(record, 1, 1)});
        for (Executable[] pair : noRow) {
            assertEquals("no current row", sameRefusal(pair[0], pair[1]).getDetails()[0]);
        }

        table.getRow(0);
        List<Executable[]> refused = List.of(
                new Executable[] {() -> table.getText("COUNT"), () -> table.getBytes(record, 1)},
                new Executable[] {() -> table.getDecimal("TEXT"),
                    () -> table.getBcdNum(record, 0)},
                new Executable[] {() -> table.getDouble("COUNT"),
                    () -> table.getDouble(record, 1)},
                new Executable[] {() -> table.setHex("TEXT", null),
                    () -> table.setHex(record, 0, null)},
                new Executable[] {() -> table.setText("COUNT", null),
                    () -> table.setBytes(record, 1, null)});
        for (Executable[] pair : refused) {
            sameRefusal(pair[0], pair[1]);
        }
        bridgeError(() -> table.setText("TEXT", "TOOLONG"), "IllegalArgument2",
                "{String value} of TEXT: the value takes 7 bytes in code page 4110, more than "
                        + "the field's 5");
        table.close();
        bridgeError(() -> table.getInt("COUNT"), "IllegalArgument2",
                "{long table = 0} - getInt(long, int)");
    }

    // The row API's call refused as the field native's call is, with the same texts.
    private static JRfcJniException sameRefusal(Executable rowApi, Executable fieldNative) {
        JRfcJniException expected = assertThrows(JRfcJniException.class, fieldNative);
        return bridgeError(rowApi, expected.getKind(), expected.getDetails());
    }

    @Test
    void theRowBytesNativesCheckWhatJavaGivesThem() throws JRfcJniException {
        Table table = open.internalTable(SMALL);
        long record = table.record();
        table.appendRowHeld(record, new byte[10]);
        table.readRowHeld(record, 0, new byte[10]);
        table.appendRowHeld(record, new byte[10]);
        bridgeError(() -> table.readRowHeld(record, 0, new byte[9]), "IllegalArgument2",
                "{byte[] of 9 bytes, not 10} - ItGetLine()");
        bridgeError(() -> table.readCurrentRow(record, null), "IllegalArgument2",
                "{byte[] argument = null} - readCurrentRow(long, byte[])");
        assertEquals(1, table.readCurrentRow(record, new byte[10]), "no current row");
        assertEquals(1, table.writeField(record, 1, new byte[4]), "no current row");
        table.readRowHeld(record, 0, new byte[10]);
        bridgeError(() -> table.writeField(record, 1, new byte[5]), "IllegalArgument2",
                "{byte[] of 5 bytes, not 4} - writeField(long, int, byte[])");
        bridgeError(() -> table.writeField(record, 3, new byte[1]), "IllegalArgument2",
                "{int field = 3, fields = 3} - writeField(long, int, byte[])");
        assertEquals(0, table.writeField(record, 1, new byte[] {1, 2, 3, 4}));
        byte[] row = new byte[10];
        assertEquals(0, table.readCurrentRow(record, row));
        assertArrayEquals(new byte[] {0, 0, 0, 0, 0, 1, 2, 3, 4, 0}, row);
        bridgeError(() -> table.appendRowHeld(0, new byte[10]), "IllegalArgument2",
                "{long table = 0} - appendRow(long, byte[])");
        bridgeError(() -> table.readRowsHeld(record, 0, new byte[15]), "IllegalArgument2",
                "{byte[] of 15 bytes, not rows of 10} - ItGetLine()");
        bridgeError(() -> table.readRowsHeld(record, 0, null), "IllegalArgument2",
                "{byte[] argument = null} - ItGetLine()");
        bridgeError(() -> table.readRowsHeld(record, 2, new byte[30]),
                "JniTableNullPointerException", "ItGetLine()");
        byte[] rows = new byte[30];
        assertEquals(1, table.readRowsHeld(record, 1, rows));
        assertEquals(2, table.readRowsHeld(record, 0, rows));
        assertArrayEquals(Arrays.copyOf(row, 30), rows);
    }
}
