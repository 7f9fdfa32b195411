package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.z;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** The natives of RfcTableParameter: entries copied from table records and handles back. */
class RfcTableParameterTest {
    private static final Table.Layout ITEM = Table.Layout.of("ZITEM")
            .field("MATNR", RfcType.CHAR, 18)
            .field("MENGE", RfcType.BCD, 7, 3)
            .build();
    private static final String SET_TABLE = "setTable(long, int, byte[], long)";

    private JniSettings settings;
    private Table items;
    private Table received;
    private long list;

    @BeforeEach
    void makeTables() throws JRfcJniException {
        settings = new JniSettings();
        items = new Table(settings, ITEM, Table.INTERNAL_TABLE);
        items.create();
        items.newRow().setText("MATNR", "M-01");
        items.newRow().setText("MATNR", "M-02");
        received = new Table(settings, ITEM, Table.INTERNAL_TABLE);
        list = RfcTableParameter.initialize_n(3);
    }

    @AfterEach
    void closeAll() {
        RfcTableParameter.delete(list);
        received.close();
        items.close();
        settings.close();
    }

    @Test
    void setTableCopiesTheDescriptorBlockUnderItsOwnName() throws JRfcJniException {
        RfcTableParameter.setTable(list, 0, z("ITEMS  "), items.record());
        long[] table = TableHooks.recordDescriptor(items.record());
        long[] entry = TableHooks.entryDescriptor(list, 0);
        assertEquals("ITEMS  ", TableHooks.entryName(list, 0));
        assertEquals(7, entry[0], "the entry's name keeps its trailing blanks");
        assertEquals(5, table[0]);
        table[0] = entry[0];
        assertArrayEquals(table, entry);

        RfcTableParameter.setTable(list, 0, z("RENAMED"), items.record());
        assertEquals("RENAMED", TableHooks.entryName(list, 0));
    }

    @Test
    void aMissingNameLeavesTheEntryWithoutOne() throws JRfcJniException {
        RfcTableParameter.setTable(list, 1, z("ITEMS"), items.record());
        bridgeError(() -> RfcTableParameter.setTable(list, 1, null, items.record()),
                "IllegalArgument2", "{String name = null} - " + SET_TABLE);
        assertNull(TableHooks.entryName(list, 1));
        bridgeError(() -> RfcTableParameter.setTable(list, 3, z("X"), items.record()),
                "IllegalArgument2", "{int index = 3, entries = 3} - " + SET_TABLE);
        bridgeError(() -> RfcTableParameter.setTable(list, 0, z("X"), 0), "IllegalArgument2",
                "{long table = 0} - " + SET_TABLE);
    }

    @Test
    void setTableHandleGivesTheRecordTheEntrysTable() throws JRfcJniException {
        RfcTableParameter.setTable(list, 0, z("ITEMS"), items.record());
        RfcTableParameter.setTableHandle(list, 0, received.record());
        assertEquals(2, received.rowCount());
        received.getRow(1);
        assertEquals("M-02", received.getText("MATNR"));
    }

    @Test
    void theJavaListHoldsAsManyTablesAsItWasMadeFor() throws JRfcJniException {
        try (RfcTableParameter tables = new RfcTableParameter(1)) {
            tables.add("ITEMS", items);
            assertThrows(IllegalStateException.class, () -> tables.add("MORE", received));
            tables.updateTables();
            assertEquals(2, items.rowCount());
        }
    }
}
