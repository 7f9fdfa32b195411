package com.tarvik.sap.bapi.client;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.PartnerServer;
import com.tarvik.sap.bapi.jni.RfcType;
import com.tarvik.sap.bapi.jni.Table;
import java.math.BigDecimal;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;

/** The thin client API and its pool, end to end through the bridge and the real partner. */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class ClientApiTest {
    private JniSettings settings;
    private PartnerServer server;
    private RfcDestination destination;

    @BeforeAll
    void start() throws Exception {
        settings = new JniSettings();
        server = PartnerServer.process();
        destination = RfcDestination.loopback("ECHO", server.port()).withUser("TESTER", "100", "E");
    }

    @AfterAll
    void stop() throws Exception {
        server.close();
        settings.close();
    }

    @Test
    void callsAFunctionModuleWithTypedParametersAndATable() throws Exception {
        Table.Layout layout = Table.Layout.of("ECHO_ROW").field("NAME", RfcType.CHAR, 20)
                .field("AMOUNT", RfcType.BCD, 8, 2).field("QUANTITY", RfcType.INT, 4)
                .field("CODE", RfcType.CHAR, 8).build();
        try (RfcClient client = RfcClient.open(destination);
                FunctionCall echo = client.function("ECHO");
                Table rows = new Table(settings, layout, Table.INTERNAL_TABLE)) {
            rows.create();
            rows.newRow().setText("NAME", "first");
            rows.newRow().setDecimal("AMOUNT", new BigDecimal("-3.50"));
            echo.setChar("CHAR", 10, "hello").setDate("DATE", "20261215")
                    .setBcd("BCD", 8, 2, new BigDecimal("19.99")).setInt("INT", 7)
                    .setDouble("FLOAT", 0.5).table("ROWS", rows)
                    .expectChar("CHAR", 10).expect("DATE", RfcType.DATE, 8)
                    .expect("BCD", RfcType.BCD, 8).expectInt("INT")
                    .expect("FLOAT", RfcType.FLOAT, 8).expectInt("ROW_COUNT")
                    .call();
            assertEquals("hello", echo.getText("CHAR"));
            assertEquals("20261215", echo.getText("DATE"));
            assertEquals(new BigDecimal("19.99"), echo.getDecimal("BCD", 2));
            assertEquals(7, echo.getInt("INT"));
            assertEquals(0.5, echo.getDouble("FLOAT"));
            assertEquals(2, echo.getInt("ROW_COUNT"));
            assertEquals("first", rows.row(0).getText("NAME"));
            assertEquals(new BigDecimal("-3.50"), rows.row(1).getDecimal("AMOUNT"));

            // Two steps: send, then receive.
            echo.setInt("INT", 8).send().receive();
            assertEquals(8, echo.getInt("INT"));
        }
    }

    @Test
    void abapExceptionsAndTransactionalCalls() throws Exception {
        try (RfcClient client = RfcClient.open(destination);
                FunctionCall raise = client.function("RAISE");
                FunctionCall book = client.function("BOOK");
                FunctionCall total = client.function("GET_TOTAL")) {
            AbapException e = assertThrows(AbapException.class, raise::call);
            assertEquals("NOT_FOUND", e.exceptionName());
            total.expectInt("TOTAL").expectInt("BOOKINGS").call();
            int before = total.getInt("TOTAL");
            String tid = book.setInt("AMOUNT", 12).callTransactionally();
            assertEquals(24, tid.length());
            total.call();
            assertEquals(before + 12, total.getInt("TOTAL"));
            assertTrue(!client.isLost());
        }
    }

    @Test
    void aLostConnectionSaysSoAndTheNextCallFailsFast() throws Exception {
        try (RfcClient client = RfcClient.open(destination);
                FunctionCall abort = client.function("ABORT");
                FunctionCall echo = client.function("ECHO")) {
            RfcConnectionLostException lost =
                    assertThrows(RfcConnectionLostException.class, abort::call);
            assertEquals(6, lost.getReturnCode());
            assertTrue(lost.getMessage().contains("connection to ECHO"), lost::getMessage);
            assertTrue(lost.getMessage().contains("is lost"), lost::getMessage);
            assertTrue(client.isLost());
            RfcConnectionLostException again =
                    assertThrows(RfcConnectionLostException.class, echo::call);
            assertTrue(again.getMessage().contains("was lost earlier"), again::getMessage);
            assertSame(lost.getCause(), again.getCause());
        }
    }

    @Test
    void openingAnUnreachableDestinationFails() {
        RfcDestination nowhere = RfcDestination.loopback("NOWHERE", 1);
        JRfcJniException e = assertThrows(JRfcJniException.class, () -> RfcClient.open(nowhere));
        assertEquals("RfcOpenEx", e.getFunctionName());
        assertThrows(IllegalArgumentException.class,
                () -> RfcDestination.loopback("TWO WORDS", 3300));
        assertThrows(IllegalArgumentException.class, () -> RfcDestination.loopback("X", 0));
    }

    @Test
    void eightThreadsCallThroughThePoolEachWithItsOwnConnection() throws Exception {
        int threads = 8;
        Set<RfcClient> inUse = ConcurrentHashMap.newKeySet();
        Set<RfcClient> seen = ConcurrentHashMap.newKeySet();
        CountDownLatch allLeased = new CountDownLatch(threads);
        ExecutorService executor = Executors.newFixedThreadPool(threads);
        try (RfcClientPool pool = new RfcClientPool(destination, threads)) {
            List<Future<Integer>> results = new ArrayList<>();
            for (int t = 0; t < threads; t++) {
                final int id = t;
                results.add(executor.submit(() -> {
                    int calls = 0;
                    for (int round = 0; round < 20; round++) {
                        try (RfcClientPool.Lease lease = pool.acquire();
                                FunctionCall echo = lease.client().function("ECHO")) {
                            RfcClient client = lease.client();
                            assertTrue(inUse.add(client), "a connection was shared");
                            seen.add(client);
                            if (round == 0) {
                                allLeased.countDown();
                                allLeased.await(60, TimeUnit.SECONDS);
                            }
                            echo.setInt("INT", id * 1000 + round).expectInt("INT").call();
                            assertEquals(id * 1000 + round, echo.getInt("INT"));
                            calls++;
                            inUse.remove(client);
                        }
                    }
                    return calls;
                }));
            }
            for (Future<Integer> result : results) {
                assertEquals(20, result.get(120, TimeUnit.SECONDS));
            }
            assertEquals(threads, seen.size());
        } finally {
            executor.shutdownNow();
        }
    }

    @Test
    void aLostConnectionIsReplacedNotHandedOutAgain() throws Exception {
        try (RfcClientPool pool = new RfcClientPool(destination, 1)) {
            RfcClient lostClient;
            try (RfcClientPool.Lease lease = pool.acquire();
                    FunctionCall abort = lease.client().function("ABORT")) {
                lostClient = lease.client();
                assertThrows(RfcConnectionLostException.class, abort::call);
            }
            try (RfcClientPool.Lease lease = pool.acquire();
                    FunctionCall echo = lease.client().function("ECHO")) {
                assertNotSame(lostClient, lease.client());
                echo.setInt("INT", 1).expectInt("INT").call();
                assertEquals(1, echo.getInt("INT"));
            }
        }
    }

    @Test
    void aLeaseBelongsToTheThreadThatTookIt() throws Exception {
        try (RfcClientPool pool = new RfcClientPool(destination, 1);
                RfcClientPool.Lease lease = pool.acquire()) {
            Future<?> other = Executors.newSingleThreadExecutor().submit(lease::client);
            Throwable e = assertThrows(Exception.class, other::get).getCause();
            assertTrue(e instanceof IllegalStateException, e::toString);
        }
    }
}
