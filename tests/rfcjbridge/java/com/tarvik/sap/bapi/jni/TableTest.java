package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.bytes;
import static com.tarvik.sap.bapi.jni.Expect.z;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** The natives of Table: rows, the row cache, the structure cache and field values. */
class TableTest {
    private static final String SET_INT = "setInt(long, int, int)";

    /** Three fields in a row of 10 bytes: TEXT CHAR 5, COUNT INT 4, FLAG CHAR 1. */
    private static final Table.Layout SMALL = Table.Layout.of("ZSMALL")
            .field("TEXT", RfcType.CHAR, 5)
            .field("COUNT", RfcType.INT, 4)
            .field("FLAG", RfcType.CHAR, 1)
            .build();
    private static final int TEXT = 0;
    private static final int COUNT = 1;

    private JniSettings settings;
    private final List<Table> tables = new ArrayList<>();

    @BeforeEach
    void makeSettings() throws JRfcJniException {
        settings = new JniSettings();
    }

    @AfterEach
    void closeAll() {
        tables.forEach(Table::close);
        settings.close();
    }

    private Table table(Table.Layout layout, int flags) throws JRfcJniException {
        Table table = new Table(settings, layout, flags);
        tables.add(table);
        return table;
    }

    private Table internalTable(Table.Layout layout) throws JRfcJniException {
        Table table = table(layout, Table.INTERNAL_TABLE);
        table.create();
        return table;
    }

    static byte[] row(String text, int count) {
        ByteBuffer row = ByteBuffer.allocate(10).order(ByteOrder.nativeOrder());
        row.put(bytes(String.format("%-5s", text))).putInt(count).put((byte) 'X');
        return row.array();
    }

    private static long calls(String function) {
        return TableHooks.callCount(function);
    }

    @Test
    void rowZeroIsLineOne() throws JRfcJniException {
        Table table = internalTable(SMALL);
        table.appendRow(row("first", 1));
        table.appendRow(row("last", 2));
        assertEquals(2, table.rowCount());
        assertArrayEquals(row("first", 1), table.getRow(0));
        assertArrayEquals(row("last", 2), table.getRow(1));
        bridgeError(() -> table.getRow(2), "JniTableNullPointerException", "ItGetLine()");
    }

    @Test
    void aCachedRowIsReadOnceAndClearCacheReadsItAgain() throws JRfcJniException {
        Table table = internalTable(SMALL);
        for (int i = 0; i < 5; i++) {
            table.appendRow(row("r" + i, i));
        }
        long before = calls("ItGetLine");
        table.getRow(table.record(), 3);
        table.getRow(table.record(), 3);
        assertEquals(1, calls("ItGetLine") - before);
        table.clearCache(table.record());
        assertArrayEquals(row("r3", 3), table.getRow(table.record(), 3));
        assertEquals(2, calls("ItGetLine") - before);
    }

    @Test
    void appendRowPadsShortDataAndCutsLongData() throws JRfcJniException {
        Table table = internalTable(SMALL);
        table.appendRow(bytes("abc"));
        table.appendRow(bytes("0123456789AB"));
        table.appendRow(new byte[0]);
        assertArrayEquals(bytes("abc\0\0\0\0\0\0\0"), table.getRow(0));
        assertArrayEquals(bytes("0123456789"), table.getRow(1));
        assertArrayEquals(new byte[10], table.getRow(2));
    }

    @Test
    void appendRowWithoutDataLeavesTheNewLine() throws JRfcJniException {
        Table table = internalTable(SMALL);
        bridgeError(() -> table.appendRow(null), "IllegalArgument2",
                "{byte[] row = null} - appendRow(long, byte[])");
        assertEquals(1, table.rowCount());
        assertArrayEquals(new byte[10], table.getRow(0));
    }

    @Test
    void aLockedRowIsACopyUntilUpdateRow() throws JRfcJniException {
        Table table = internalTable(SMALL);
        for (int i = 0; i < 4; i++) {
            table.appendRow(row("r" + i, i));
        }
        long copies = calls("ItCpyLine");
        table.lockRow(2);
        table.lockRow(2);
        assertEquals(1, calls("ItCpyLine") - copies);
        table.setInt("COUNT", 7);
        assertArrayEquals(row("r2", 7), table.getRow(2));

        table.clearCache();
        assertArrayEquals(row("r2", 2), table.getRow(2), "the table still holds the old row");
        table.lockRow(2);
        table.setInt("COUNT", 7);
        table.updateRow(2);
        table.clearCache();
        assertArrayEquals(row("r2", 7), table.getRow(2));
    }

    @Test
    void afterGetRowTheSettersWriteIntoTheTable() throws JRfcJniException {
        Table table = internalTable(SMALL);
        table.appendRow(row("a", 1));
        table.getRow(0);
        table.setText("TEXT", "AB");
        table.clearCache();
        assertArrayEquals(row("AB", 1), table.getRow(0));
        assertEquals("AB", table.getText("TEXT"));
    }

    @Test
    void structureModeWorksOnTheWorkRowAndCallsNothing() throws JRfcJniException {
        Table structure = table(SMALL, 0);
        long gets = calls("ItGetLine");
        structure.setText("TEXT", "work");
        structure.setInt("COUNT", 9);
        byte[] expected = row("work", 9);
        expected[9] = 0;
        assertArrayEquals(expected, structure.getRow(9));
        assertArrayEquals(expected, structure.getRow(0));
        assertEquals(0, calls("ItGetLine") - gets);
        structure.lockRow(3);
        assertEquals(0, structure.insertEmptyRow(structure.record(), 5));
        assertEquals(9, structure.getInt("COUNT"));
    }

    @Test
    void rowCountWithoutAnInternalTableIsZero() throws JRfcJniException {
        assertEquals(0, table(SMALL, Table.INTERNAL_TABLE).rowCount());
        assertEquals(0, table(SMALL, 0).rowCount());
    }

    @Test
    void rowOperationsWithoutAnInternalTableAreRefused() throws JRfcJniException {
        Table table = table(SMALL, Table.INTERNAL_TABLE);
        long record = table.record();
        bridgeError(() -> table.appendRow(row("a", 1)), "JniTableNullPointerException",
                "ItAppLine()");
        bridgeError(() -> table.getRow(record, 0), "JniTableNullPointerException", "ItGetLine()");
        bridgeError(() -> table.lockRow(record, 0), "JniTableNullPointerException", "ItCpyLine()");
        bridgeError(() -> table.updateRow(record, 0), "JniTableNullPointerException",
                "ItPutLine()");
        bridgeError(() -> table.deleteRow(record, 0), "JniTableNullPointerException",
                "ItDelLine()");
        bridgeError(() -> table.freeTable(record), "JniTableNullPointerException", "ItFree()");
        bridgeError(() -> table.insertEmptyRow(record, 0), "JniTableNullPointerException",
                "ItInsLine()");
    }

    @Test
    void insertedRowsBecomeCurrentAndDeleteAndFreeReportFailures() throws JRfcJniException {
        Table table = internalTable(SMALL);
        table.appendRow(row("b", 2));
        long record = table.record();
        assertEquals(0, table.insertRow(record, 0, row("a", 1)));
        assertEquals(1, table.getInt("COUNT"));
        assertEquals(0, table.insertEmptyRow(record, 2));
        table.setInt("COUNT", 3);
        bridgeError(() -> table.insertEmptyRow(record, 9), "JniTableNullPointerException",
                "ItInsLine()");
        bridgeError(() -> table.getInt(record, COUNT), "JniTableNullPointerException",
                "no current row", "getInt(long, int)");
        assertEquals(3, table.rowCount());
        assertArrayEquals(row("a", 1), table.getRow(0));
        assertArrayEquals(row("b", 2), table.getRow(1));
        table.getRow(2);
        assertEquals(3, table.getInt("COUNT"));

        table.deleteRow(0);
        assertArrayEquals(row("b", 2), table.getRow(0));
        bridgeError(() -> table.deleteRow(record, 5), "JniTableOtherException", "ItDelLine()");
        bridgeError(() -> table.insertRow(record, 0, null), "IllegalArgument2",
                "{byte[] row = null} - insertRow(long, int, byte[])");
        table.clear();
        assertEquals(0, table.rowCount());
    }

    @Test
    void aCurrentRowInsideTheTableEndsWhenTheTableChanges() throws Throwable {
        Table table = internalTable(SMALL);
        for (int i = 0; i < 3; i++) {
            table.appendRow(row("r" + i, i));
        }
        long record = table.record();
        List<Executable> changes = List.of(
                () -> table.appendEmptyRow(record),
                () -> table.appendRow(record, row("x", 0)),
                () -> table.deleteRow(record, 2),
                () -> table.freeTable(record));
        for (Executable change : changes) {
            if (table.getRowCount(record) == 0) {
                table.appendRow(row("again", 5));
            }
            table.getRow(record, 0);
            change.execute();
            bridgeError(() -> table.getInt(record, COUNT), "JniTableNullPointerException",
                    "no current row", "getInt(long, int)");
            bridgeError(() -> table.setInt(record, COUNT, 1), "JniTableNullPointerException",
                    "no current row", SET_INT);
        }
        table.appendRow(row("y", 4));
        table.getRow(0);
        assertEquals(4, table.getInt("COUNT"), "getRow makes a row current again");
    }

    @Test
    void aLockedCopyStaysCurrentWhenTheTableChanges() throws JRfcJniException {
        Table table = internalTable(SMALL);
        table.appendRow(row("a", 1));
        table.appendRow(row("b", 2));
        table.lockRow(1);
        table.appendRow(row("c", 3));
        table.deleteRow(0);
        assertEquals(2, table.getInt("COUNT"));
        table.setInt("COUNT", 20);
        table.updateRow(0);
        table.clearCache();
        assertArrayEquals(row("b", 20), table.getRow(0));
    }

    @Test
    void fieldOperationsWithoutACurrentRowAreRefused() throws JRfcJniException {
        Table table = internalTable(SMALL);
        long record = table.record();
        bridgeError(() -> table.getRow(record, 0), "JniTableNullPointerException", "ItGetLine()");
        bridgeError(() -> table.getBytes(record, TEXT), "JniTableNullPointerException",
                "no current row", "getBytes(long, int)");
        bridgeError(() -> table.setBcdNum(record, TEXT, "1"), "JniTableNullPointerException",
                "no current row", "setBcdNum(long, int, String)");
    }

    @Test
    void fieldIndexesOutsideTheLayoutAreRefused() throws JRfcJniException {
        Table table = table(SMALL, 0);
        long record = table.record();
        bridgeError(() -> table.getInt(record, 3), "IllegalArgument2",
                "{int field = 3, fields = 3} - getInt(long, int)");
        bridgeError(() -> table.setBytes(record, -1, bytes("x")), "IllegalArgument2",
                "{int field = -1, fields = 3} - setBytes(long, int, byte[])");
    }

    @Test
    void fieldsOutsideTheRowAreRefused() throws JRfcJniException {
        Table.Layout overlong = new Table.Layout("ZOVERLONG", 8,
                List.of(new Table.Field("A", RfcType.CHAR, 6, 0, 4)));
        bridgeError(() -> table(overlong, 0), "IllegalArgument2",
                "{int offset = 4, length = 6: outside the row of 8 bytes} - "
                        + "setFieldInfo(long, int, byte[], int, int, int, int)");

        // A later table of an installed structure with a shorter row shares the layout, whose
        // fields then reach past its rows.
        table(SMALL, 0);
        Table shorter = table(new Table.Layout("ZSMALL", 6, SMALL.fields()), 0);
        long record = shorter.record();
        bridgeError(() -> shorter.getInt(record, COUNT), "IllegalArgument2",
                "{int field = 1: offset 5 and length 4 leave the row} - getInt(long, int)");
        assertEquals("", shorter.getText("TEXT"));
    }

    @Test
    void fieldsShorterThanTheNumberAreNotReadPast() throws JRfcJniException {
        Table table = table(SMALL, 0);
        bridgeError(() -> table.getDouble(table.record(), COUNT), "JniInvalidDataType", "COUNT",
                "getDouble(long, int)", "RFCTYPE_INT, length 4");
    }

    @Test
    void structureNamesAreAtMost32Bytes() throws JRfcJniException {
        String longest = "Z".repeat(32);
        table(Table.Layout.of(longest).field("A", RfcType.CHAR, 1).build(), 0);
        bridgeError(() -> table(Table.Layout.of(longest + "Y").field("A", RfcType.CHAR, 1)
                .build(), 0), "IllegalArgument2",
                "{byte[] name of 33 bytes, at most 32} - initialize(long, int, byte[], int)");
        table(Table.Layout.of(longest + "   ").field("A", RfcType.CHAR, 1).build(), 0);
        bridgeError(() -> new Table(settings, "   ", 0, 1, List.of()), "IllegalArgument2",
                "{String name = null} - initialize(long, int, byte[], int)");
    }

    @Test
    void theSecondTableOfAStructureInstallsNothingAndSharesTheFields() throws JRfcJniException {
        long installs = calls("RfcInstallStructure");
        Table first = table(SMALL, Table.INTERNAL_TABLE);
        assertEquals(1, calls("RfcInstallStructure") - installs);
        int typeHandle = TableHooks.typeHandle(first.record());
        assertNotEquals(0, typeHandle);

        Table second = new Table(settings, SMALL, 0);
        tables.add(second);
        assertEquals(1, calls("RfcInstallStructure") - installs);
        assertEquals(typeHandle, TableHooks.typeHandle(second.record()));
        assertEquals(TableHooks.fieldArray(first.record()),
                TableHooks.fieldArray(second.record()));
        assertEquals(typeHandle, second.rfcInstallStructure(second.record(), 10));
        assertEquals(1, calls("RfcInstallStructure") - installs);
        bridgeError(() -> second.setFieldInfo(second.record(), 0, z("TEXT"), RfcType.CHAR, 5, 0,
                0), "IllegalArgument2", "{int field = 0, declarable fields = 0} - "
                        + "setFieldInfo(long, int, byte[], int, int, int, int)");

        // The same structure through other settings is installed again.
        try (JniSettings other = new JniSettings(); Table third = new Table(other, SMALL, 0)) {
            assertEquals(2, calls("RfcInstallStructure") - installs);
            assertNotEquals(typeHandle, TableHooks.typeHandle(third.record()));
        }
    }

    @Test
    void objectFieldsAreInstalledAsBytesAndRestored() throws JRfcJniException {
        Table.Layout layout = Table.Layout.of("ZOBJECT")
                .field("KEY", RfcType.CHAR, 4)
                .field("OBJ", RfcType.ABAP4OBJECT, 8)
                .build();
        Table table = table(layout, 0);
        long record = table.record();
        int typeHandle = TableHooks.typeHandle(record);
        assertEquals(RfcType.BYTE, TableHooks.installedFieldType(typeHandle, 1));
        assertEquals(RfcType.CHAR, TableHooks.installedFieldType(typeHandle, 0));
        assertEquals(RfcType.ABAP4OBJECT, TableHooks.fieldType(record, 1));
        assertEquals(4, TableHooks.offsetWord(record, 1));
        table.setHex("OBJ", Expect.hex("0102"));
        assertArrayEquals(Expect.hex("0102000000000000"), table.getHex("OBJ"));
    }

    @Test
    void rfcInstallStructureFailureRaisesTheRfcErrorAndCachesNothing() throws JRfcJniException {
        // Two fields declared, one given: the RFC layer refuses the nameless second field.
        Table.Layout partial = new Table.Layout("ZPARTIAL", 4,
                List.of(new Table.Field("A", RfcType.CHAR, 2, 0, 0)));
        Table table = table(partial, 0);
        long record = table.initialize(settings.record(), 0, z("ZRETRY"), 2);
        try {
            assertEquals(0, table.checkRfcHandle(record, 4));
            table.setFieldInfo(record, 0, z("A"), RfcType.CHAR, 2, 0, 0);
            JRfcJniException e = assertThrows(JRfcJniException.class,
                    () -> table.rfcInstallStructure(record, 4));
            assertTrue(e.isRfcError(), e::toString);
            assertEquals("RfcInstallStructure", e.getFunctionName());
            assertEquals(1, e.getReturnCode());
            assertTrue(RfcText.text(e.getMessageBytes()).contains("no name"), e::toString);
        } finally {
            table.delete(record);
        }
        long installs = calls("RfcInstallStructure");
        Table retry = table(new Table.Layout("ZRETRY", 4, List.of(
                new Table.Field("A", RfcType.CHAR, 2, 0, 0),
                new Table.Field("B", RfcType.CHAR, 2, 0, 2))), 0);
        assertEquals(1, calls("RfcInstallStructure") - installs);
        assertNotEquals(0, TableHooks.typeHandle(retry.record()));
    }

    @Test
    void threadsInstallingOneStructureInstallItOnce() throws Exception {
        long installs = calls("RfcInstallStructure");
        Table.Layout layout = Table.Layout.of("ZRACE").field("A", RfcType.CHAR, 3).build();
        int threads = 8;
        CountDownLatch start = new CountDownLatch(1);
        List<Thread> workers = new ArrayList<>();
        Table[] made = new Table[threads];
        Throwable[] failures = new Throwable[threads];
        for (int i = 0; i < threads; i++) {
            int slot = i;
            Thread worker = new Thread(() -> {
                try {
                    start.await();
                    made[slot] = new Table(settings, layout, Table.INTERNAL_TABLE);
                } catch (Throwable t) {
                    failures[slot] = t;
                }
            });
            worker.start();
            workers.add(worker);
        }
        start.countDown();
        for (Thread worker : workers) {
            worker.join();
        }
        tables.addAll(Arrays.asList(made));
        for (Throwable failure : failures) {
            if (failure != null) {
                throw new AssertionError(failure);
            }
        }
        assertEquals(1, calls("RfcInstallStructure") - installs);
        int typeHandle = TableHooks.typeHandle(made[0].record());
        for (Table table : made) {
            assertEquals(typeHandle, TableHooks.typeHandle(table.record()));
        }
    }

    @Test
    void internalTableCallsWaitForTheTablesMonitor() throws Exception {
        Table table = internalTable(SMALL);
        JRfcJniException[] failure = new JRfcJniException[1];
        Thread appender = new Thread(() -> {
            try {
                table.appendRow(row("late", 1));
            } catch (JRfcJniException e) {
                failure[0] = e;
            }
        });
        synchronized (table) {
            appender.start();
            Expect.awaitBlocked(appender);
            assertEquals(0, table.rowCount(), "the monitor is reentrant for its holder");
        }
        appender.join();
        assertEquals(null, failure[0]);
        assertEquals(1, table.rowCount());
    }

    @Test
    void characterFieldsArePaddedAndReadTrimmed() throws JRfcJniException {
        Table table = table(SMALL, 0);
        table.setText("TEXT", "AB");
        assertArrayEquals(bytes("AB   "), table.getHex("TEXT"));
        assertEquals("AB", table.getText("TEXT"));
        assertArrayEquals(bytes("AB   "), table.getHex("TEXT"), "reading leaves the row");
        bridgeError(() -> table.setBytes(table.record(), TEXT, null), "IllegalArgument2",
                "{String field = null} - setBytes(long, int, byte[])");
        bridgeError(() -> table.setHex(table.record(), TEXT, null), "IllegalArgument2",
                "{byte[] field = null} - setHex(long, int, byte[])");
    }

    @Test
    void typesOutsideTheOperationAreRefused() throws JRfcJniException {
        Table table = table(SMALL, 0);
        long record = table.record();
        bridgeError(() -> table.getBcdNum(record, TEXT), "JniInvalidDataType", "TEXT",
                "getBcdNum(long, int)", "RFCTYPE_CHAR");
        bridgeError(() -> table.getBytes(record, COUNT), "JniInvalidDataType", "COUNT",
                "getBytes(long, int)", "RFCTYPE_INT");
    }
}
