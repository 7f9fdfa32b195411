package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import com.tarvik.sap.bapi.units.Unit;
import com.tarvik.sap.bapi.units.UnitCall;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.sql.PreparedStatement;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Units as the wire carries them: each call checked against its module's interface, tables in
 * calls, and the carrier for a server that does not take units.
 */
class UnitFramesTest {
    private static final Table.Layout ITEM = Table.Layout.of("ZITEM")
            .field("CODE", RfcType.CHAR, 4).build();

    @TempDir
    Path directory;

    private UnitSetup setup() throws Exception {
        return new UnitSetup("sqlite", directory, counter());
    }

    /** Z_COUNT: books "N<amount>" and one "ROW<code>" for each row of ITEMS. */
    private static FunctionModule counter() {
        return FunctionModule.named("Z_COUNT").importing("AMOUNT", RfcType.INT, 4)
                .table("ITEMS", ITEM).exceptions("CLOSED")
                .implementation(call -> {
                    List<String> texts = new ArrayList<>();
                    texts.add("N" + call.importing().getInt("AMOUNT"));
                    for (Table.Row row : call.table("ITEMS").rows()) {
                        texts.add("ROW" + row.getText("CODE").trim());
                    }
                    for (String text : texts) {
                        try (PreparedStatement insert = call.transaction().prepareStatement(
                                "INSERT INTO bookings (text) VALUES (?)")) {
                            insert.setString(1, text);
                            insert.executeUpdate();
                        }
                    }
                }).build();
    }

    private static Unit.Builder counts(String queue, int... amounts) throws Exception {
        Unit.Builder builder = Unit.builder().queue(queue);
        for (int amount : amounts) {
            builder.call("Z_COUNT", c -> c.setInt("AMOUNT", amount));
        }
        return builder;
    }

    @Test
    void aCallThatDoesNotFitItsInterfaceFailsTheUnitAndStopsItsQueue() throws Exception {
        try (UnitSetup setup = setup()) {
            Unit unit = counts("Q", 1).call("Z_COUNT", c -> c.setChar("AMOUNT", 4, "2"))
                    .call("Z_COUNT", c -> c.setInt("AMOUNT", 3)).build();
            JRfcJniException thrown =
                    assertThrows(JRfcJniException.class, () -> setup.sender.send(unit));
            assertEquals("RFC_INVALID_CALL", thrown.getKey());
            assertTrue(thrown.getMessage().contains("call 2 of the unit: Z_COUNT: parameter AMOUNT"),
                    thrown.getMessage());
            assertEquals(List.of(), setup.bookings(), "the first call's booking rolled back");
            assertEquals(List.of(unit.transactionId()), setup.sender.pending().stream()
                    .map(Unit::transactionId).toList());
            List<JdbcTransactionStore.StoppedQueue> stopped = setup.store.stoppedQueues();
            assertEquals(1, stopped.size());
            assertTrue(stopped.get(0).reason().startsWith(
                    "Z_COUNT refused: Z_COUNT: parameter AMOUNT"), stopped.get(0).reason());

            // Skipped by an operator, the unit is answered as done without running.
            setup.store.skip("Q");
            assertEquals(List.of(), setup.sender.flush());
            setup.sender.send(counts("Q", 4, 5).build());
            assertEquals(List.of("N4", "N5"), setup.bookings());
        }
    }

    @Test
    void aCallOfAUnitCarriesTablesThroughTheOutbox() throws Exception {
        try (UnitSetup setup = setup();
                JniSettings settings = new JniSettings();
                Table items = new Table(settings, ITEM, Table.INTERNAL_TABLE)) {
            items.create();
            for (String code : List.of("AAAA", "BBBB")) {
                items.appendRow(code.getBytes(StandardCharsets.US_ASCII));
            }
            Unit unit = counts(null, 1).call("Z_COUNT",
                    c -> c.setInt("AMOUNT", 2).setTable("ITEMS", items)).build();
            UnitCall kept = Unit.decode(unit.encode()).calls().get(1);
            assertEquals(2, kept.tables().get(0).rowCount());
            assertEquals(ITEM, kept.tables().get(0).layout());

            setup.sender.send(unit);
            assertEquals(List.of("N1", "N2", "ROWAAAA", "ROWBBBB"), setup.bookings());
        }
    }

    @Test
    void aServerWithoutUnitsGetsTheCarrierOrAClearRefusal() throws Exception {
        ClientHooks.setFeatures("interfaces");  // the server now hellos as older ones do
        try (UnitSetup setup = setup();
                JniSettings settings = new JniSettings();
                Table items = new Table(settings, ITEM, Table.INTERNAL_TABLE)) {
            setup.sender.send(counts("Q", 1, 2).build());
            assertEquals(List.of("N1", "N2"), setup.bookings());

            items.create();
            Unit withTable = counts(null, 3).call("Z_COUNT",
                    c -> c.setInt("AMOUNT", 4).setTable("ITEMS", items)).build();
            JRfcJniException thrown =
                    assertThrows(JRfcJniException.class, () -> setup.sender.send(withTable));
            assertEquals("RFC_NOT_SUPPORTED", thrown.getKey());
            assertEquals(List.of(withTable.transactionId()), setup.sender.pending().stream()
                    .map(Unit::transactionId).toList(), "kept for a newer server");
            assertEquals(List.of("N1", "N2"), setup.bookings());
        } finally {
            ClientHooks.setFeatures("interfaces units");
        }
    }
}
