package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.z;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.math.BigDecimal;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The natives of Connection against the RFC layer's real partner: the example's server, in
 * another process and on a thread of this JVM.
 */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class ConnectionTest {
    private JniSettings settings;
    private PartnerServer process;
    private PartnerServer thread;

    @BeforeAll
    void start() throws Exception {
        settings = new JniSettings();
        process = PartnerServer.process();
        thread = PartnerServer.thread();
    }

    @AfterAll
    void stop() throws Exception {
        process.close();
        settings.close();
    }

    // By name: JUnit closes AutoCloseable arguments of a parameterized test after each run.
    Stream<String> servers() {
        return Stream.of("process", "thread");
    }

    private PartnerServer server(String kind) {
        return kind.equals("process") ? process : thread;
    }

    /** A connection record opened to the server. */
    private static long opened(Connection connection, PartnerServer server)
            throws JRfcJniException {
        long record = connection.initialize();
        assertTrue(connection.open(record, z(server.connectString())) > 0);
        return record;
    }

    private static JRfcJniException rfcError(Executable call, String function, int code) {
        JRfcJniException e = assertThrows(JRfcJniException.class, call);
        assertTrue(e.isRfcError(), e::toString);
        assertEquals(function, e.getFunctionName(), e::toString);
        assertEquals(code, e.getReturnCode(), e::toString);
        return e;
    }

    private static long count(String function) {
        return TableHooks.callCount(function);
    }

    @ParameterizedTest
    @MethodSource("servers")
    void everyScalarTypeAndATableMakeTheRoundTrip(String kind) throws Exception {
        PartnerServer server = server(kind);
        Connection connection = new Connection();
        long record = opened(connection, server);
        Table.Layout layout = Table.Layout.of("ECHO_ROW").field("NAME", RfcType.CHAR, 20)
                .field("AMOUNT", RfcType.BCD, 8, 2).field("QUANTITY", RfcType.INT, 4)
                .field("CODE", RfcType.CHAR, 8).build();
        try (RfcParameter out = new RfcParameter(10); RfcParameter in = new RfcParameter(11);
                Table rows = new Table(settings, layout, Table.INTERNAL_TABLE);
                RfcTableParameter tables = new RfcTableParameter(1)) {
            out.setChar("CHAR", 10, "hello").setDate("DATE", "20261215").setTime("TIME", "235959")
                    .setNum("NUM", 6, "4711").setBcd("BCD", 8, 2, new BigDecimal("-12345.67"))
                    .setHex("BYTE", RfcType.BYTE, 16, Expect.hex("00FF7F80")).setDouble("FLOAT", 2.5e-300)
                    .setInt("INT", Integer.MIN_VALUE).setInt2("INT2", Short.MAX_VALUE)
                    .setInt1("INT1", (byte) -1);
            in.export("CHAR", RfcType.CHAR, 10).export("DATE", RfcType.DATE)
                    .export("TIME", RfcType.TIME).export("NUM", RfcType.NUM, 6)
                    .export("BCD", RfcType.BCD, 8).export("BYTE", RfcType.BYTE, 16)
                    .export("FLOAT", RfcType.FLOAT).export("INT", RfcType.INT)
                    .export("INT2", RfcType.INT2).export("INT1", RfcType.INT1)
                    .export("ROW_COUNT", RfcType.INT);
            rows.create();
            for (int i = 0; i < 10_000; i++) {
                Table.Row row = rows.newRow();
                row.setText("NAME", "row " + i);
                row.setDecimal("AMOUNT", new BigDecimal(i).movePointLeft(2));
                row.setInt("QUANTITY", i);
            }
            tables.add("ROWS", rows);

            assertEquals(0, connection.callReceive(record, z("ECHO"), out.handle(), in.handle(),
                    tables.handle()));
            tables.updateTables();

            assertEquals("hello", in.getText("CHAR"));
            assertEquals("20261215", in.getText("DATE"));
            assertEquals("235959", in.getText("TIME"));
            assertEquals("004711", in.getText("NUM"));
            assertEquals(new BigDecimal("-12345.67"), in.getDecimal("BCD", 2));
            assertArrayEquals(Expect.hex("00FF7F80000000000000000000000000"), in.getHex("BYTE"));
            assertEquals(2.5e-300, in.getDouble("FLOAT"));
            assertEquals(Integer.MIN_VALUE, in.getInt("INT"));
            assertEquals(Short.MAX_VALUE, in.getInt2("INT2"));
            assertEquals((byte) -1, in.getInt1("INT1"));
            assertEquals(10_000, in.getInt("ROW_COUNT"));
            assertEquals(10_000, rows.rowCount());
            assertEquals("row 9999", rows.row(9999).getText("NAME"));
            assertEquals(new BigDecimal("99.99"), rows.row(9999).getDecimal("AMOUNT"));
            assertEquals(9999, rows.row(9999).getInt("QUANTITY"));
        } finally {
            connection.close(record);
        }
    }

    @ParameterizedTest
    @MethodSource("servers")
    void twoStepCallListenAndReceive(String kind) throws Exception {
        PartnerServer server = server(kind);
        Connection connection = new Connection();
        long record = opened(connection, server);
        try (RfcParameter out = new RfcParameter(1); RfcParameter in = new RfcParameter(1)) {
            out.setInt("INT", 42);
            in.export("INT", RfcType.INT);
            connection.call(record, z("ECHO"), out.handle(), 0);
            int listened;
            while ((listened = connection.listen(record)) == 7) {
                Thread.sleep(1);
            }
            assertEquals(0, listened);
            assertEquals(0, connection.receive(record, in.handle(), 0));
            assertEquals(42, in.getInt("INT"));
            // Nothing is outstanding now: receive fails with code 1, listen answers 1.
            rfcError(() -> connection.receive(record, in.handle(), 0), "RfcReceive", 1);
            assertEquals(1, connection.listen(record));
        } finally {
            connection.close(record);
        }
    }

    @ParameterizedTest
    @MethodSource("servers")
    void abapExceptionIsCode2WithItsName(String kind) throws Exception {
        PartnerServer server = server(kind);
        Connection connection = new Connection();
        long record = opened(connection, server);
        try (RfcParameter out = new RfcParameter(1)) {
            out.setChar("EXCEPTION", 32, "OUT_OF_STOCK");
            JRfcJniException e = rfcError(() -> connection.callReceive(record, z("RAISE"),
                    out.handle(), 0, 0), "RfcCallReceive", 2);
            assertEquals("OUT_OF_STOCK", e.getKey());
            assertTrue(e.getRfcMessage().contains("OUT_OF_STOCK"), e::toString);
            // The connection stays open; the last error is the exception's message.
            assertEquals(e.getRfcMessage(), RfcText.text(connection.getLastRfcException(record)));
            assertEquals(0, connection.callReceive(record, z("GET_TOTAL"), 0, 0, 0));
            rfcError(() -> connection.callReceive(record, z("NO_SUCH_MODULE"), 0, 0, 0),
                    "RfcCallReceive", 1);
        } finally {
            connection.close(record);
        }
    }

    private static int total(Connection connection, long record, String value) throws Exception {
        try (RfcParameter in = new RfcParameter(4)) {
            in.export("TOTAL", RfcType.INT).export("BOOKINGS", RfcType.INT)
                    .export("COMMITS", RfcType.INT).export("CONFIRMS", RfcType.INT);
            connection.callReceive(record, z("GET_TOTAL"), 0, in.handle(), 0);
            return in.getInt(value);
        }
    }

    @ParameterizedTest
    @MethodSource("servers")
    void transactionalCallRunsOnceEvenWhenSentTwice(String kind) throws Exception {
        booking(kind, (connection, record, out, bookings, confirms) -> {
            byte[] tid = connection.createTransID(record);
            assertEquals(24, tid.length);
            connection.indirectCall(record, z("BOOK"), out.handle(), 0);
            connection.indirectCall(record, z("BOOK"), out.handle(), 0);
            assertEquals(bookings + 1, total(connection, record, "BOOKINGS"));
            connection.confirmTransID(record);
            assertEquals(confirms + 1, total(connection, record, "CONFIRMS"));
            assertNotEquals(RfcText.text(tid), RfcText.text(connection.createTransID(record)));
            bridgeError(() -> connection.indirectCall(record, new byte[0], 0, 0),
                    "IllegalArgument2",
                    "{String name = null} - indirectCall(long, byte[], long, long)");
        });
    }

    // Calls sent back to back are answered each as indirectCall would be, and sent again they
    // are answered as done without running; arguments the natives cannot take are refused
    // before anything is sent.
    @ParameterizedTest
    @MethodSource("servers")
    void transactionalCallsSentBackToBackAreEachAnsweredOnce(String kind) throws Exception {
        booking(kind, (connection, record, out, bookings, confirms) -> {
            byte[][] ids = {connection.createTransID(record), connection.createTransID(record),
                connection.createTransID(record)};
            byte[][] functions = {z("BOOK"), z("NO_SUCH_MODULE"), z("BOOK")};
            long[] exporting = {out.handle(), 0, out.handle()};
            long[] tables = new long[3];
            for (int send = 0; send < 2; send++) {
                JRfcJniException[] outcomes =
                        connection.indirectCalls(record, ids, functions, exporting, tables);
                assertEquals(3, outcomes.length);
                assertNull(outcomes[0]);
                assertEquals("FUNCTION_NOT_FOUND", outcomes[1].getKey());
                assertEquals("RfcIndirectCallEx", outcomes[1].getFunctionName());
                assertNull(outcomes[2]);
            }
            assertEquals(bookings + 2, total(connection, record, "BOOKINGS"));
            connection.confirmTransIDs(record, new byte[][] {ids[0], ids[2]});
            assertEquals(confirms + 2, total(connection, record, "CONFIRMS"));

            String batch = "{byte[][] transactionIds, byte[][] functions, long[] exporting, "
                    + "long[] tables: as many of each, 1 to 64} - "
                    + "indirectCalls(long, byte[][], byte[][], long[], long[])";
            bridgeError(() -> connection.indirectCalls(record, ids, functions, exporting,
                    new long[2]), "IllegalArgument2", batch);
            bridgeError(() -> connection.indirectCalls(record, new byte[65][], new byte[65][],
                    new long[65], new long[65]), "IllegalArgument2", batch);
            bridgeError(() -> connection.indirectCalls(record, new byte[][] {new byte[25]},
                    new byte[][] {z("BOOK")}, new long[1], new long[1]), "IllegalArgument2",
                    "{byte[] transactionId: 1 to 24 bytes, no zero byte} - "
                            + "indirectCalls(long, byte[][], byte[][], long[], long[])");
            bridgeError(() -> connection.confirmTransIDs(record, new byte[0][]),
                    "IllegalArgument2",
                    "{byte[][] transactionIds: 1 to 64} - confirmTransIDs(long, byte[][])");
            assertEquals(bookings + 2, total(connection, record, "BOOKINGS"));
        });
    }

    interface BookingSteps {
        void run(Connection connection, long record, RfcParameter out, int bookings,
                int confirms) throws Exception;
    }

    // The steps on a connection to the server of `kind`, `out` booking an AMOUNT of 5, after
    // reading the server's totals of bookings and confirmations.
    private void booking(String kind, BookingSteps steps) throws Exception {
        PartnerServer server = server(kind);
        Connection connection = new Connection();
        long record = opened(connection, server);
        try (RfcParameter out = new RfcParameter(1)) {
            out.setInt("AMOUNT", 5);
            steps.run(connection, record, out, total(connection, record, "BOOKINGS"),
                    total(connection, record, "CONFIRMS"));
        } finally {
            connection.close(record);
        }
    }

    @ParameterizedTest
    @MethodSource("servers")
    void lostConnectionClearsTheHandleAndTheNextCallMakesNoLibraryCall(String kind)
            throws Exception {
        PartnerServer server = server(kind);
        Connection connection = new Connection();
        long record = opened(connection, server);
        rfcError(() -> connection.callReceive(record, z("ABORT"), 0, 0, 0), "RfcCallReceive", 6);
        long calls = count("RfcCall");
        long created = count("RfcCreateTransID");
        long started = count("RfcTxStart");
        long listened = count("RfcListen");
        long traces = count("RfcSetTrace");
        rfcError(() -> connection.call(record, z("ECHO"), 0, 0), "RfcCall", 1);
        rfcError(() -> connection.callReceive(record, z("ECHO"), 0, 0, 0), "RfcCallReceive", 1);
        rfcError(() -> connection.receive(record, 0, 0), "RfcReceive", 1);
        rfcError(() -> connection.indirectCall(record, z("BOOK"), 0, 0), "RfcIndirectCallEx", 1);
        rfcError(() -> connection.confirmTransID(record), "RfcConfirmTransID", 1);
        rfcError(() -> connection.setCodePage(record, z("1100")), "RfcSetCodePage", 1);
        rfcError(() -> connection.createTransID(record), "RfcCreateTransID", 1);
        JRfcJniException tx = rfcError(() -> connection.txStart(record), "RfcTxStart", 1);
        assertEquals(0, tx.getGroup());
        assertArrayEquals(new byte[0], tx.getKeyBytes());
        assertArrayEquals(new byte[0], tx.getMessageBytes());
        assertEquals(1, connection.listen(record));
        connection.setRFCTraceLevel(record, 2);
        assertEquals(calls, count("RfcCall"));
        assertEquals(created, count("RfcCreateTransID"));
        assertEquals(started, count("RfcTxStart"));
        assertEquals(listened, count("RfcListen"));
        assertEquals(traces, count("RfcSetTrace"));
        assertEquals(0, connection.getLastRfcException(record).length);
        // A lost connection can be opened again on the same record.
        assertTrue(connection.open(record, z(server.connectString())) > 0);
        assertEquals(0, connection.callReceive(record, z("GET_TOTAL"), 0, 0, 0));
        connection.close(record);
    }

    @Test
    void serverThatDiesMidCallIsCode3Or6() throws Exception {
        try (PartnerServer dying = PartnerServer.process()) {
            Connection connection = new Connection();
            long record = opened(connection, dying);
            JRfcJniException e = assertThrows(JRfcJniException.class,
                    () -> connection.callReceive(record, z("EXIT"), 0, 0, 0));
            assertTrue(e.getReturnCode() == 3 || e.getReturnCode() == 6, e::toString);
            assertEquals(0, RfcErrorHooks.connectionHandle(record));
            rfcError(() -> connection.call(record, z("ECHO"), 0, 0), "RfcCall", 1);
            connection.drop(record);
        }
    }

    @Test
    void openRefusesMissingArgumentsAndReportsLibraryFailures() throws Exception {
        Connection connection = new Connection();
        long record = connection.initialize();
        try {
            JRfcJniException missing = bridgeError(() -> connection.open(record, null),
                    "IllegalArgument2", "{connect_param=NULL}");
            assertEquals(1, missing.getReturnCode());
            // An empty array is a null connect string for the library: its own failure.
            JRfcJniException empty = rfcError(() -> connection.open(record, new byte[0]),
                    "RfcOpenEx", 1);
            assertEquals("RFC_INVALID_PARAMETER", empty.getKey());
            JRfcJniException remote = rfcError(
                    () -> connection.open(record, z("HOST=10.0.0.1 PORT=3300")), "RfcOpenEx", 1);
            assertTrue(remote.getRfcMessage().contains("loopback"), remote::toString);
            assertEquals(0, RfcErrorHooks.connectionHandle(record));
        } finally {
            connection.close(record);
        }
    }

    // The counting tests use the server process: the server thread of this JVM closes its
    // connections at moments of its own, which the counts would see.
    @Test
    void openOverAnOpenConnectionClosesTheOldOne() throws Exception {
        Connection connection = new Connection();
        long record = opened(connection, process);
        int first = RfcErrorHooks.connectionHandle(record);
        long closes = count("RfcClose");
        int second = connection.open(record, z(process.connectString()));
        assertNotEquals(first, second);
        assertEquals(closes + 1, count("RfcClose"));
        connection.close(record);
    }

    @Test
    void textArgumentsAreRequired() throws Exception {
        Connection connection = new Connection();
        long record = opened(connection, thread);
        try {
            for (byte[] missing : new byte[][] {null, new byte[0]}) {
                bridgeError(() -> connection.call(record, missing, 0, 0), "IllegalArgument2",
                        "{String name = null} - call(long, byte[], long, long)");
                bridgeError(() -> connection.callReceive(record, missing, 0, 0, 0),
                        "IllegalArgument2",
                        "{String name = null} - callReceive(long, byte[], long, long, long)");
                bridgeError(() -> connection.setCodePage(record, missing), "IllegalArgument2",
                        "{String name = null} - setCodePage(long, int)");
            }
            bridgeError(() -> connection.call(0, z("ECHO"), 0, 0), "IllegalArgument2",
                    "{long connection = 0} - call(long, byte[], long, long)");
        } finally {
            connection.close(record);
        }
    }

    @Test
    void codePageTraceAndTransactionBracket() throws Exception {
        Connection connection = new Connection();
        long record = opened(connection, thread);
        try {
            connection.setCodePage(record, z("4110"));
            JRfcJniException e = rfcError(() -> connection.setCodePage(record, z("UTF8")),
                    "RfcSetCodePage", 1);
            assertEquals("RFC_INVALID_CODEPAGE", e.getKey());
            long traces = count("RfcSetTrace");
            connection.setRFCTraceLevel(record, 0);
            assertEquals(traces + 1, count("RfcSetTrace"));

            connection.txStart(record);
            connection.txPrepare(record);
            connection.txCommit(record);
            JRfcJniException commit = rfcError(() -> connection.txCommit(record), "RfcTxCommit", 1);
            assertEquals("RFC_TX_STATE", commit.getKey());
            connection.txStart(record);
            connection.txAbort(record);
            rfcError(() -> connection.txAbort(record), "RfcTxAbort", 1);
            rfcError(() -> connection.txPrepare(record), "RfcTxPrepareToCommit", 1);
        } finally {
            connection.close(record);
        }
    }

    @Test
    void abortAndDropFreeTheRecord() throws Exception {
        Connection connection = new Connection();
        long aborts = count("RfcAbort");
        connection.abort(opened(connection, process), z("client gives up"));
        connection.abort(opened(connection, process), null);
        assertEquals(aborts + 2, count("RfcAbort"));
        long closes = count("RfcClose");
        long record = opened(connection, process);
        connection.drop(record);
        assertEquals(closes, count("RfcClose"));
        // The dropped connection is still open in the library; a new record reaches the server.
        long again = opened(connection, process);
        connection.close(again);
    }

    @Test
    void theMonitorIsHeldAroundTheLibraryCall() throws Exception {
        Connection holder = new Connection();
        Connection other = new Connection();
        long held = opened(holder, process);
        long control = opened(other, process);
        try (RfcParameter holding = new RfcParameter(1)) {
            holding.export("HOLDING", RfcType.INT);
            AtomicReference<Throwable> failure = new AtomicReference<>();
            Thread caller = new Thread(() -> {
                try {
                    holder.callReceive(held, z("HOLD"), 0, 0, 0);
                } catch (Throwable t) {
                    failure.set(t);
                }
            });
            caller.start();
            // Once the server holds the call, the caller is inside the library call.
            do {
                Thread.sleep(5);
                other.callReceive(control, z("HELD"), 0, holding.handle(), 0);
            } while (holding.getInt("HOLDING") == 0);
            Thread blocked = new Thread(() -> {
                synchronized (holder) {
                    holder.hashCode();
                }
            });
            blocked.start();
            while (blocked.getState() != Thread.State.BLOCKED) {
                assertTrue(blocked.isAlive(), "took the monitor during the library call");
                Thread.sleep(5);
            }
            other.callReceive(control, z("RELEASE"), 0, 0, 0);
            caller.join();
            blocked.join();
            assertNull(failure.get());
        } finally {
            holder.close(held);
            other.close(control);
        }
    }

    @Test
    void initializeGivesZeroFilledRecords() throws Exception {
        Connection connection = new Connection();
        List<Long> records = List.of(connection.initialize(), connection.initialize());
        assertNotEquals(records.get(0), records.get(1));
        for (long record : records) {
            assertEquals(0, RfcErrorHooks.connectionHandle(record));
            rfcError(() -> connection.confirmTransID(record), "RfcConfirmTransID", 1);
            connection.close(record);
        }
    }
}
