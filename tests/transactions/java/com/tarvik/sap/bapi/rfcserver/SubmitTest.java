package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.client.AbapException;
import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.client.UnitSender;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.units.Outbox;
import com.tarvik.sap.bapi.units.SqliteOutbox;
import com.tarvik.sap.bapi.units.Unit;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.stream.IntStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Units submitted to be sent in the background: each is on disk in the outbox before the
 * server sees it, the units of a queue run in the order kept and a failed one holds back the
 * rest of its queue, and a client killed with units in flight leaves each of them run once.
 */
class SubmitTest {
    private static final int UNITS = 40;

    @TempDir
    Path directory;

    private final List<String> unkept = new ArrayList<>();
    private final AtomicBoolean gateOpen = new AtomicBoolean(true);

    /** Z_SEEN: books TEXT, the unit's own ID, and notes it unless the outbox holds it. */
    private FunctionModule seen() {
        return FunctionModule.named("Z_SEEN").importing("TEXT", RfcType.CHAR, 20)
                .implementation(call -> {
                    String id = call.importing().getText("TEXT").trim();
                    try (Connection outbox = DriverManager.getConnection(
                            "jdbc:sqlite:" + directory.resolve("outbox.db"));
                            PreparedStatement kept = outbox.prepareStatement(
                                    "SELECT 1 FROM rfc_outbox WHERE transaction_id = ?")) {
                        kept.setString(1, id);
                        try (ResultSet row = kept.executeQuery()) {
                            if (!row.next()) {
                                synchronized (unkept) {
                                    unkept.add(id);
                                }
                            }
                        }
                    }
                    if (id.startsWith("GATE") && !gateOpen.get()) {
                        throw new com.tarvik.sap.bapi.rfcserver.AbapException("CLOSED");
                    }
                    try (PreparedStatement insert = call.transaction().prepareStatement(
                            "INSERT INTO bookings (text) VALUES (?)")) {
                        insert.setString(1, id);
                        insert.executeUpdate();
                    }
                }).build();
    }

    private static Unit unit(String queue, String id) throws Exception {
        return Unit.builder().queue(queue).transactionId(id)
                .call("Z_SEEN", c -> c.setChar("TEXT", 20, id)).build();
    }

    private static String raised(CompletableFuture<String> sent) throws Exception {
        try {
            sent.get(60, TimeUnit.SECONDS);
        } catch (ExecutionException e) {
            return ((AbapException) e.getCause()).exceptionName();
        }
        throw new AssertionError("the unit was sent");
    }

    @ParameterizedTest
    @ValueSource(strings = {"sqlite", "postgres"})
    void submittedUnitsAreKeptBeforeTheServerSeesThemAndRunInTheirQueuesOrder(String kind)
            throws Exception {
        try (UnitSetup setup = new UnitSetup(kind, directory, seen())) {
            List<CompletableFuture<String>> sent = new ArrayList<>();
            for (int i = 0; i < UNITS; i++) {
                sent.add(setup.sender.submit(unit(i % 2 == 0 ? "Q" : null, "U" + i)));
            }
            for (int i = 0; i < UNITS; i++) {
                assertEquals("U" + i, sent.get(i).get(60, TimeUnit.SECONDS));
            }
            assertEquals(List.of(), unkept, "units the server ran before they were kept");
            List<String> queued = setup.bookings().stream()
                    .filter(text -> Integer.parseInt(text.substring(1)) % 2 == 0).toList();
            assertEquals(IntStream.range(0, UNITS).filter(i -> i % 2 == 0)
                    .mapToObj(i -> "U" + i).toList(), queued, "queue Q in the order kept");
            assertEquals(UNITS, setup.bookings().size());
            assertEquals(List.of(), setup.sender.pending());
        }
    }

    @Test
    void unitsSubmittedTogetherAreKeptAllOrNoneAndRunInTheirOrder() throws Exception {
        try (UnitSetup setup = new UnitSetup("sqlite", directory, seen())) {
            UnitSender sender = setup.sender;
            List<Unit> together = IntStream.range(0, 10)
                    .mapToObj(i -> uncheckedUnit(i % 2 == 0 ? "Q" : null, "T" + i)).toList();
            List<CompletableFuture<String>> sent = sender.submitAll(together);
            for (int i = 0; i < together.size(); i++) {
                assertEquals("T" + i, sent.get(i).get(60, TimeUnit.SECONDS));
            }
            assertEquals(List.of("T0", "T2", "T4", "T6", "T8"), setup.bookings().stream()
                    .filter(text -> Integer.parseInt(text.substring(1)) % 2 == 0).toList());
            assertEquals(List.of(), unkept, "units the server ran before they were kept");

            // One ID pending already, or twice in the batch: none of the batch is kept.
            setup.outbox.put(unit(null, "P1"));
            Outbox onePutAtATime = new WrappedOutbox(setup.outbox);
            for (Outbox outbox : List.of(setup.outbox, onePutAtATime)) {
                for (var batch : Map.of(List.of("N1", "P1", "N2"), "P1",
                        List.of("N1", "N2", "N1"), "N1").entrySet()) {
                    List<Unit> units = batch.getKey().stream()
                            .map(id -> uncheckedUnit(null, id)).toList();
                    IllegalArgumentException refused = assertThrows(
                            IllegalArgumentException.class, () -> outbox.putAll(units));
                    assertTrue(refused.getMessage().contains(batch.getValue()),
                            refused.getMessage());
                    assertEquals(List.of("P1"), sender.pending().stream()
                            .map(Unit::transactionId).toList(), outbox + " " + batch);
                }
            }
            assertThrows(IllegalArgumentException.class, () -> sender.submitAll(
                    List.of(uncheckedUnit(null, "N1"), uncheckedUnit(null, "P1"))));
            assertEquals(1, sender.pending().size());
            List<Unit> tooMany = IntStream.rangeClosed(0, UnitSender.MAX_IN_FLIGHT)
                    .mapToObj(i -> uncheckedUnit(null, "M" + i)).toList();
            assertTrue(assertThrows(IllegalArgumentException.class,
                    () -> sender.submitAll(tooMany)).getMessage().contains("in parts"));
            assertEquals(List.of(), sender.flush());
            assertEquals(11, setup.bookings().size());
        }
    }

    private static Unit uncheckedUnit(String queue, String id) {
        try {
            return unit(queue, id);
        } catch (Exception e) {
            throw new IllegalStateException(e);
        }
    }

    @Test
    void aFailedSubmittedUnitHoldsBackTheRestOfItsQueue() throws Exception {
        try (UnitSetup setup = new UnitSetup("sqlite", directory, seen())) {
            UnitSender sender = setup.sender;
            gateOpen.set(false);
            assertEquals("CLOSED", raised(sender.submit(unit("Q", "GATE1"))));
            CompletableFuture<String> behind = sender.submit(unit("Q", "Q2"));
            CompletableFuture<String> other = sender.submit(unit("R", "R1"));
            assertEquals(RfcFunctionServer.QUEUE_STOPPED, raised(behind));
            assertEquals("R1", other.get(60, TimeUnit.SECONDS));
            assertEquals(List.of("GATE1", "Q2"), sender.pending().stream()
                    .map(Unit::transactionId).toList(), "both stay pending");

            gateOpen.set(true);
            setup.store.retry("Q");
            assertEquals(List.of(), sender.flush());
            assertEquals(List.of("R1", "GATE1", "Q2"), setup.bookings());
        }
    }

    @ParameterizedTest
    @ValueSource(strings = {"queued", "plain"})
    void aClientKilledWithUnitsInFlightLeavesEachRunOnceInOrder(String kind) throws Exception {
        Path outboxFile = directory.resolve("client-outbox.db");
        try (UnitSetup setup = new UnitSetup("sqlite", directory, Bookings.module(false))) {
            Process client = new ProcessBuilder(System.getProperty("test.java", "java"),
                    "-Xcheck:jni", "-Djava.library.path=" + System.getProperty("test.librarypath"),
                    "-Dorg.sqlite.lib.path=" + System.getProperty("org.sqlite.lib.path"),
                    "-cp", System.getProperty("test.classpath"),
                    SubmittingClient.class.getName(), Integer.toString(setup.server.port()),
                    outboxFile.toString(), kind)
                    .redirectErrorStream(true).start();
            int kept = -1;
            try (BufferedReader lines = new BufferedReader(new InputStreamReader(
                    client.getInputStream(), StandardCharsets.UTF_8))) {
                for (String line; kept < UNITS && (line = lines.readLine()) != null;) {
                    if (line.startsWith("KEPT ")) {
                        kept = Integer.parseInt(line.substring(5));
                    }
                }
            } finally {
                client.destroyForcibly();
                assertTrue(client.waitFor(30, TimeUnit.SECONDS), "the client was killed");
            }
            assertEquals(UNITS, kept, "the client kept its units");

            try (Outbox reopened = SqliteOutbox.open(outboxFile);
                    RfcClientPool pool = new RfcClientPool(
                            RfcDestination.loopback("AFTER", setup.server.port()));
                    UnitSender sender = new UnitSender(pool, reopened)) {
                assertEquals(List.of(), sender.flush());
            }
            List<String> booked = setup.bookings();
            assertTrue(booked.size() > UNITS, booked.size() + " units booked");
            if (kind.equals("plain")) {
                // Units in no queue run in any order, each once.
                booked = booked.stream()
                        .sorted(Comparator.comparingInt(text -> Integer.parseInt(text.substring(1))))
                        .toList();
            }
            assertEquals(IntStream.range(0, booked.size()).mapToObj(i -> "S" + i).toList(),
                    booked, "each kept unit once, in the order kept");
        }
    }

    @Test
    void aFlushWhileUnitsAreSentSendsNoneOfThemAgain() throws Exception {
        try (UnitSetup setup = new UnitSetup("sqlite", directory, seen())) {
            AtomicBoolean sending = new AtomicBoolean(true);
            List<Throwable> failures = new ArrayList<>();
            Thread flusher = new Thread(() -> {
                try {
                    while (sending.get()) {
                        setup.sender.flush();
                    }
                } catch (Exception e) {
                    synchronized (failures) {
                        failures.add(e);
                    }
                }
            });
            flusher.start();
            List<CompletableFuture<String>> sent = new ArrayList<>();
            try {
                for (int i = 0; i < 4 * UNITS; i++) {
                    sent.add(setup.sender.submit(unit(null, "F" + i)));
                }
                for (CompletableFuture<String> unit : sent) {
                    unit.get(60, TimeUnit.SECONDS);
                }
            } finally {
                sending.set(false);
                flusher.join();
            }
            assertEquals(List.of(), failures);
            List<String> booked = setup.bookings();
            assertEquals(4 * UNITS, booked.size(), "each unit once, however often flushed");
            assertEquals(4 * UNITS, booked.stream().distinct().count());
        }
    }
}
