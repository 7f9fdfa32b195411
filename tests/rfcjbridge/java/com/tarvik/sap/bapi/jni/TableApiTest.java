package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.math.BigDecimal;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** The Table API as an application uses it: layouts by name, rows walked and filled by name. */
class TableApiTest {
    /** A return message as function modules report it, fields at their aligned offsets. */
    private static final Table.Layout RETURN_MESSAGE = new Table.Layout("ZRETURN_MESSAGE", 120,
            List.of(new Table.Field("TYPE", RfcType.CHAR, 1, 0, 0),
                    new Table.Field("ID", RfcType.CHAR, 20, 0, 1),
                    new Table.Field("NUMBER", RfcType.NUM, 3, 0, 21),
                    new Table.Field("MESSAGE", RfcType.CHAR, 50, 0, 24),
                    new Table.Field("LOG_DATE", RfcType.DATE, 8, 0, 74),
                    new Table.Field("LOG_TIME", RfcType.TIME, 6, 0, 82),
                    new Table.Field("ROW", RfcType.INT, 4, 0, 88),
                    new Table.Field("SCORE", RfcType.FLOAT, 8, 0, 96),
                    new Table.Field("AMOUNT", RfcType.BCD, 8, 2, 104),
                    new Table.Field("QUANTITY", RfcType.BCD, 7, 3, 112)));

    private JniSettings settings;

    @BeforeEach
    void makeSettings() throws JRfcJniException {
        settings = new JniSettings();
    }

    @AfterEach
    void closeSettings() {
        settings.close();
    }

    private record Message(String type, String id, String number, String text, String date,
            String time, int row, double score, String amount, String quantity) {
    }

    @Test
    void returnMessagesAreFilledAndReadBackByName() throws JRfcJniException {
        List<Message> written = List.of(
                new Message("E", "ZORDERS", "42", "Order 4711 not found", "20261215", "093000",
                        1, 0.25, "-1234.56", "12.345"),
                new Message("W", "ZORDERS", "7", "Quantity rounded", "        ", "", 2, -1e-3,
                        "0.01", "-0.001"),
                new Message("S", "ZBILLING", "123", "Invoice posted", "20000229", "235959",
                        3, 12345.678, "9999999999999.99", "999999999.999"));
        try (Table table = new Table(settings, RETURN_MESSAGE, Table.INTERNAL_TABLE)) {
            table.create();
            for (Message message : written) {
                Table.Row row = table.newRow();
                row.setText("TYPE", message.type());
                row.setText("ID", message.id());
                row.setText("NUMBER", message.number());
                row.setText("MESSAGE", message.text());
                row.setText("LOG_DATE", message.date());
                row.setText("LOG_TIME", message.time());
                row.setInt("ROW", message.row());
                row.setDouble("SCORE", message.score());
                row.setDecimal("AMOUNT", new BigDecimal(message.amount()));
                row.setDecimal("QUANTITY", new BigDecimal(message.quantity()));
            }
            assertEquals(3, table.rowCount());

            int index = 0;
            for (Table.Row row : table.rows()) {
                Message message = written.get(index);
                assertEquals(index++, row.index());
                assertEquals(message.type(), row.getText("TYPE"));
                assertEquals(message.id(), row.getText("ID"));
                assertEquals(String.format("%03d", Integer.parseInt(message.number())),
                        row.getText("NUMBER"));
                assertEquals(message.text(), row.getText("MESSAGE"));
                assertEquals(message.date().isBlank() ? "00000000" : message.date(),
                        row.getText("LOG_DATE"));
                assertEquals(message.time().isBlank() ? "000000" : message.time(),
                        row.getText("LOG_TIME"));
                assertEquals(message.row(), row.getInt("ROW"));
                assertEquals(message.score(), row.getDouble("SCORE"));
                assertEquals(0, new BigDecimal(message.amount()).compareTo(
                        row.getDecimal("AMOUNT")));
                assertEquals(0, new BigDecimal(message.quantity()).compareTo(
                        row.getDecimal("QUANTITY")));
            }
            assertEquals(3, index);

            byte[] first = table.row(0).bytes();
            assertEquals(120, first.length);
            assertArrayEquals(bytes("EZORDERS             042Order 4711 not found"),
                    Arrays.copyOf(first, 44));
            assertArrayEquals(HexFormat.of().parseHex("000000000123456D"),
                    table.row(0).getHex("AMOUNT"));
        }
    }

    @Test
    void aSecondTableOfTheLayoutSharesItsInstallation() throws JRfcJniException {
        try (Table first = new Table(settings, RETURN_MESSAGE, Table.INTERNAL_TABLE);
                Table structure = new Table(settings, RETURN_MESSAGE, 0)) {
            assertEquals(TableHooks.typeHandle(first.record()),
                    TableHooks.typeHandle(structure.record()));
            structure.setText("MESSAGE", "one row of its own");
            assertEquals("one row of its own", structure.getText("MESSAGE"));
        }
    }

    @Test
    void unknownFieldNamesAreRefusedInJava() throws JRfcJniException {
        try (Table table = new Table(settings, RETURN_MESSAGE, 0)) {
            assertThrows(IllegalArgumentException.class, () -> table.getText("NOSUCH"));
        }
    }

    @Test
    void aTooLongPackedValueLeavesTheFieldAsItWas() throws JRfcJniException {
        try (Table table = new Table(settings, RETURN_MESSAGE, 0)) {
            table.setDecimal("QUANTITY", new BigDecimal("1.5"));
            bridgeError(() -> table.setDecimal("QUANTITY", new BigDecimal("1.2345")),
                    "JniBadBCDNumberFormat", "QUANTITY", "1.2345");
            assertEquals(new BigDecimal("0000001.500"), table.getDecimal("QUANTITY"));
        }
    }

    /** Every packed value of the GnuCOBOL oracle, through a table field of its length. */
    @Test
    void packedFieldsMatchCobol() throws Exception {
        Map<String, Table> tables = new HashMap<>();
        try {
            PackedOracle.forEachValue(value -> {
                Table table = tables.computeIfAbsent(value.n() + "_" + value.d(),
                        key -> packedTable(key, value.n(), value.d()));
                long record = table.record();
                table.insertEmptyRow(record, 0);
                table.setBcdNum(record, 0, value.text());
                assertEquals(value.hex(), HexFormat.of().withUpperCase().formatHex(
                        table.getHex(record, 0)), value.line());
                assertEquals(value.text(), table.getBcdNum(record, 0), value.line());
            });
        } finally {
            tables.values().forEach(Table::close);
        }
    }

    private Table packedTable(String key, int n, int d) {
        try {
            Table table = new Table(settings, Table.Layout.of("ZPACKED_" + key)
                    .field("VALUE", RfcType.BCD, n, d).build(), Table.INTERNAL_TABLE);
            table.create();
            return table;
        } catch (JRfcJniException e) {
            throw new IllegalStateException(e);
        }
    }
}
