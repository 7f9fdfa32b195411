package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Units of work from a client's outbox to a server's database: all calls of a unit or none,
 * queues in order and stopped by a failure, units kept across a client crash and sent again
 * under their own IDs.
 */
class UnitsTest {
    /** What a unit raised on the server: the client's view of an ABAP exception. */
    private static final Class<com.tarvik.sap.bapi.client.AbapException> RAISED =
            com.tarvik.sap.bapi.client.AbapException.class;

    @TempDir
    Path directory;

    /** Closed while false: Z_GATE then raises CLOSED. */
    private final AtomicBoolean gateOpen = new AtomicBoolean(true);

    /** A server of Z_BOOK and Z_GATE on a database store, a pool, an outbox and a sender. */
    private UnitSetup setup(String kind) throws Exception {
        return new UnitSetup(kind, directory, Bookings.module(false), gate());
    }

    /** Z_GATE: books TEXT while the gate is open, raises CLOSED while it is not. */
    private FunctionModule gate() {
        return FunctionModule.named("Z_GATE").importing("TEXT", RfcType.CHAR, 20)
                .implementation(call -> {
                    if (!gateOpen.get()) {
                        throw new AbapException("CLOSED");
                    }
                    try (PreparedStatement insert = call.transaction().prepareStatement(
                            "INSERT INTO bookings (text) VALUES (?)")) {
                        insert.setString(1, call.importing().getText("TEXT").trim());
                        insert.executeUpdate();
                    }
                }).build();
    }

    private static Unit unit(String queue, String... texts) throws Exception {
        Unit.Builder builder = Unit.builder().queue(queue);
        for (String text : texts) {
            String function = text.startsWith("GATE") ? "Z_GATE" : "Z_BOOK";
            builder.call(function, c -> c.setChar("TEXT", 20, text));
        }
        return builder.build();
    }

    private static String abapException(Exception e) {
        return RAISED.cast(e).exceptionName();
    }

    @ParameterizedTest
    @ValueSource(strings = {"sqlite", "postgres"})
    void aUnitRunsAllItsCallsInOrderOrNone(String kind) throws Exception {
        try (UnitSetup setup = setup(kind)) {
            setup.sender.send(unit(null, "A1", "A2", "A3"));
            assertEquals(List.of("A1", "A2", "A3"), setup.bookings());

            // The second call throws: the first call's booking is rolled back with it.
            Unit failing = unit(null, "B1", "FAIL", "B3");
            Exception thrown = assertThrows(RAISED, () -> setup.sender.send(failing));
            assertEquals("REFUSED", abapException(thrown));
            assertEquals(List.of("A1", "A2", "A3"), setup.bookings());
            assertEquals(List.of(failing.transactionId()), setup.sender.pending().stream()
                    .map(Unit::transactionId).toList(), "the failed unit stays pending");
            setup.sender.discard(failing.transactionId());
            assertEquals(List.of(), setup.sender.pending());
        }
    }

    @ParameterizedTest
    @ValueSource(strings = {"sqlite", "postgres"})
    void aFailedUnitStopsItsQueueUntilRetriedOrSkipped(String kind) throws Exception {
        try (UnitSetup setup = setup(kind)) {
            UnitSender sender = setup.sender;
            sender.send(unit("Q", "Q1"));
            gateOpen.set(false);
            Unit stopping = unit("Q", "GATE-Q2");
            assertEquals("CLOSED", abapException(
                    assertThrows(RAISED, () -> sender.send(stopping))));
            // The next unit of the queue is held back; another queue goes on.
            assertEquals(RfcFunctionServer.QUEUE_STOPPED, abapException(
                    assertThrows(RAISED, () -> sender.send(unit("Q", "Q3")))));
            sender.send(unit("R", "R1"));
            List<JdbcTransactionStore.StoppedQueue> stopped = setup.store.stoppedQueues();
            assertEquals(1, stopped.size());
            assertEquals("Q", stopped.get(0).queue());
            assertEquals("Z_GATE raised CLOSED", stopped.get(0).reason());

            // Retried with the gate open, the failed unit runs, then the one behind it.
            gateOpen.set(true);
            setup.store.retry("Q");
            assertEquals(List.of(), sender.flush());
            assertEquals(List.of("Q1", "R1", "GATE-Q2", "Q3"), setup.bookings());

            // Skipped, the failed unit counts as done without running; the queue goes on.
            gateOpen.set(false);
            assertThrows(RAISED, () -> sender.send(unit("Q", "GATE-Q4")));
            gateOpen.set(true);
            setup.store.skip("Q");
            sender.send(unit("Q", "Q5"));
            assertEquals(List.of("Q1", "R1", "GATE-Q2", "Q3", "Q5"), setup.bookings());
            assertEquals(List.of(), setup.store.stoppedQueues());
            assertThrows(IllegalArgumentException.class, () -> setup.store.retry("Q"));
            assertEquals(List.of(), sender.pending());
        }
    }

    @Test
    void unitsKeptWhenTheClientDiedAreSentAgainUnderTheirOwnIds() throws Exception {
        try (UnitSetup setup = setup("sqlite")) {
            // Kept, then the client died before sending.
            Unit unsent = setup.outbox.put(unit(null, "UNSENT"));
            // Kept and run, then the client died before the confirmation.
            Unit unconfirmed = setup.outbox.put(unit(null, "UNCONFIRMED"));
            try (Fixtures.Client client = new Fixtures.Client(setup.server.port());
                    RfcParameter values = new RfcParameter(1)) {
                unconfirmed.calls().get(0).applyTo(values);
                assertEquals(0, ClientHooks.indirectCall(client.handle, "Z_BOOK", values.handle(),
                        0, unconfirmed.transactionId()));
            }
            setup.outbox.close();

            try (Outbox reopened = SqliteOutbox.open(directory.resolve("outbox.db"));
                    UnitSender sender = new UnitSender(setup.pool, reopened)) {
                assertEquals(List.of(unsent.transactionId(), unconfirmed.transactionId()),
                        sender.pending().stream().map(Unit::transactionId).toList());
                assertEquals(List.of(), sender.flush());
                assertEquals(List.of("UNCONFIRMED", "UNSENT"), setup.bookings().stream()
                        .sorted().toList(), "each unit ran once");

                // An application's own ID.
                assertEquals("APP-0001", sender.send(Unit.builder().transactionId("APP-0001")
                        .call("Z_BOOK", c -> c.setChar("TEXT", 20, "OWN")).build()));
                assertEquals(3, setup.bookings().size());
                assertEquals(List.of(), sender.pending());
            }
        }
    }

    @Test
    void aDamagedOutboxRecordIsLeftAsideAndTheOthersAreSent() throws Exception {
        try (UnitSetup setup = setup("sqlite")) {
            Unit damaged = setup.outbox.put(unit(null, "DAMAGED"));
            Unit intact = setup.outbox.put(unit(null, "INTACT"));
            try (Connection connection = DriverManager.getConnection(
                    "jdbc:sqlite:" + directory.resolve("outbox.db"));
                    PreparedStatement tear = connection.prepareStatement(
                            "UPDATE rfc_outbox SET unit = substr(unit, 1, 20)"
                                    + " WHERE transaction_id = ?")) {
                tear.setString(1, damaged.transactionId());
                assertEquals(1, tear.executeUpdate());
            }
            assertEquals(List.of(intact.transactionId()), setup.sender.pending().stream()
                    .map(Unit::transactionId).toList());
            assertEquals(List.of(), setup.sender.flush());
            assertEquals(List.of("INTACT"), setup.bookings());
        }
    }
}
