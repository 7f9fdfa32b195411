package com.tarvik.sap.bapi.client;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.jni.PartnerServer;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.logging.Level;
import javax.management.MBeanServer;
import javax.management.ObjectName;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;

/** Destinations from files and code, and the pool's timeout, expiry and check of idle connections. */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class PoolAndDestinationTest {
    private PartnerServer server;
    private RfcDestination destination;

    @BeforeAll
    void start() throws Exception {
        server = PartnerServer.process();
        destination = RfcDestination.loopback("ECHO", server.port()).withUser("TESTER", "100", "E");
    }

    @AfterAll
    void stop() {
        server.close();
    }

    @Test
    void aDestinationFileWithEnvironmentOverrides(@TempDir Path directory) throws Exception {
        Path file = directory.resolve("destinations.properties");
        Files.writeString(file, String.join("\n",
                "# two destinations in one file",
                "ORDERS.hosts = 127.0.0.1:3300, localhost:3301",
                "ORDERS.user = ALICE",
                "ORDERS.client = 100",
                "ORDERS.password = s3cret",
                "ORDERS.pool.size = 3",
                "ORDERS.pool.acquireTimeout = 250ms",
                "ORDERS.pool.idleExpiry = 2m",
                "ORDERS.pool.checkAfterIdle = 0s",
                "ORDERS.trace = 1",
                "ORDERS.slowCall = 1h",
                "STOCK.port = 3400",
                ""), StandardCharsets.UTF_8);
        Map<String, String> environment = Map.of(
                "BRX_RFC_ORDERS_POOL_SIZE", "5",
                "BRX_RFC_ORDERS_LANGUAGE", "D");
        RfcDestination orders = RfcDestination.load(file, "ORDERS", environment::get);
        assertEquals(List.of(new RfcDestination.Address("127.0.0.1", 3300),
                new RfcDestination.Address("localhost", 3301)), orders.addresses());
        assertEquals("ALICE", orders.user());
        assertEquals("100", orders.client());
        assertEquals("D", orders.language());
        assertTrue(orders.hasPassword());
        assertEquals(5, orders.poolSize());
        assertEquals(Duration.ofMillis(250), orders.acquireTimeout());
        assertEquals(Duration.ofMinutes(2), orders.idleExpiry());
        assertEquals(Duration.ZERO, orders.checkAfterIdle());
        assertEquals(1, orders.trace());
        assertEquals(Duration.ofHours(1), orders.slowCallThreshold());
        assertFalse(orders.toString().contains("s3cret"), orders::toString);
        assertFalse(orders.connectString().contains("s3cret"), orders::connectString);
        assertEquals("BRX_RFC_ORDERS_POOL_SIZE",
                RfcDestination.environmentVariable("ORDERS", "pool.size"));

        // The same destination built in code, and defaults for what a file leaves out.
        RfcDestination inCode = RfcDestination.builder("ORDERS").address("127.0.0.1", 3300)
                .address("localhost", 3301).user("ALICE", "100", "D")
                .password("s3cret".toCharArray()).poolSize(5)
                .acquireTimeout(Duration.ofMillis(250)).idleExpiry(Duration.ofMinutes(2))
                .checkAfterIdle(Duration.ZERO).trace(1).slowCallThreshold(Duration.ofHours(1))
                .build();
        assertEquals(inCode, orders);
        RfcDestination stock = RfcDestination.load(file, "STOCK", name -> null);
        assertEquals("HOST=127.0.0.1 PORT=3400 DEST=STOCK CLIENT=000 LANG=E",
                stock.connectString());
        assertEquals(8, stock.poolSize());
        assertEquals(Duration.ofSeconds(30), stock.acquireTimeout());
    }

    @Test
    void aBadDestinationFileSaysWhichKeyIsWrong(@TempDir Path directory) throws Exception {
        Path file = directory.resolve("bad.properties");
        Files.writeString(file, "A.port = 3300\nA.pool.acquireTimeout = soon\nB.host = 127.0.0.1\n"
                + "C.port = 3300\nC.pool.size = many\n", StandardCharsets.UTF_8);
        Map<String, String> expected = Map.of(
                "A", "A.pool.acquireTimeout \"soon\" is not a duration",
                "B", "has no B.port",
                "C", "C.pool.size \"many\" is not a whole number");
        for (Map.Entry<String, String> c : expected.entrySet()) {
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                    () -> RfcDestination.load(file, c.getKey(), name -> null));
            assertTrue(e.getMessage().contains(c.getValue()), e::getMessage);
            assertTrue(e.getMessage().startsWith(file.toString()), e::getMessage);
        }
    }

    @Test
    void aClientOpensTheFirstAddressThatAnswers() throws Exception {
        RfcDestination twoAddresses = RfcDestination.builder("ECHO").address("127.0.0.1", 1)
                .address("127.0.0.1", server.port()).build();
        try (RfcClient client = RfcClient.open(twoAddresses);
                FunctionCall echo = client.function("ECHO")) {
            echo.setInt("INT", 5).expectInt("INT").call();
            assertEquals(5, echo.getInt("INT"));
        }
    }

    @Test
    void acquireWaitsNoLongerThanTheTimeoutAndSaysWhy() throws Exception {
        RfcDestination oneConnection = destination.toBuilder().poolSize(1)
                .acquireTimeout(Duration.ofMillis(200)).build();
        ExecutorService other = Executors.newSingleThreadExecutor();
        try (RfcClientPool pool = new RfcClientPool(oneConnection);
                RfcClientPool.Lease held = pool.acquire()) {
            echo(held.client(), 1);
            Future<?> attempt = other.submit(() -> {
                try (RfcClientPool.Lease lease = pool.acquire()) {
                    return lease;
                }
            });
            Throwable e = assertThrows(Exception.class, () -> attempt.get(60, TimeUnit.SECONDS))
                    .getCause();
            assertTrue(e instanceof RfcPoolTimeoutException, e::toString);
            assertEquals("no connection to ECHO became free within 200 ms: all 1 are leased;"
                    + " close leases sooner or raise ECHO.pool.size", e.getMessage());
            assertEquals(1, pool.getFailures());
            assertEquals(1, pool.getInUse());
        } finally {
            other.shutdownNow();
        }
    }

    @Test
    void connectionsIdlePastTheExpiryAreClosed() throws Exception {
        RfcDestination expiring = destination.toBuilder().idleExpiry(Duration.ofMillis(200))
                .build();
        try (RfcClientPool pool = new RfcClientPool(expiring, 2)) {
            try (RfcClientPool.Lease first = pool.acquire();
                    RfcClientPool.Lease second = pool.acquire()) {
                assertNotSame(first.client(), second.client());
                assertEquals(2, pool.getOpen());
            }
            assertEquals(2, pool.getIdle());
            awaitTrue(() -> pool.getOpen() == 0);
            assertEquals(0, pool.getIdle());
        }
    }

    // A server restart closes every pooled connection; the next calls still succeed.
    @Test
    void pooledCallsSucceedAfterTheServerRestarts() throws Exception {
        int port;
        RfcDestination restarting;
        try (PartnerServer first = PartnerServer.process()) {
            port = first.port();
            restarting = RfcDestination.loopback("RESTARTING", port).toBuilder()
                    .checkAfterIdle(Duration.ZERO).build();
        }
        try (RfcClientPool pool = new RfcClientPool(restarting, 2); LogCapture log = new LogCapture()) {
            RfcClient before;
            try (PartnerServer first = PartnerServer.process(port)) {
                assertEquals(port, first.port());
                try (RfcClientPool.Lease a = pool.acquire(); RfcClientPool.Lease b = pool.acquire()) {
                    before = a.client();
                    echo(a.client(), 1);
                    echo(b.client(), 2);
                }
            }
            try (PartnerServer second = PartnerServer.process(port)) {
                assertEquals(port, second.port());
                for (int call = 0; call < 3; call++) {
                    try (RfcClientPool.Lease lease = pool.acquire()) {
                        echo(lease.client(), call);
                        assertNotSame(before, lease.client());
                    }
                }
                assertEquals(1, pool.getOpen());
                assertEquals(2, pool.getFailures());
                assertTrue(log.has(Level.INFO,
                        "replacing an idle connection to RESTARTING that the server has closed"),
                        log.texts()::toString);
            }
        }
    }

    @Test
    void theJvmsMBeanServerShowsThePool() throws Exception {
        MBeanServer mbeans = ManagementFactory.getPlatformMBeanServer();
        ObjectName name = new ObjectName("com.tarvik.sap.bapi:type=Pool,name=WATCHED");
        RfcDestination watched = RfcDestination.loopback("WATCHED", server.port());
        try (RfcClientPool pool = new RfcClientPool(watched, 3)) {
            try (RfcClientPool.Lease a = pool.acquire(); RfcClientPool.Lease b = pool.acquire()) {
                echo(a.client(), 1);
                echo(b.client(), 2);
                assertEquals(2, mbeans.getAttribute(name, "InUse"));
            }
            try (RfcClientPool.Lease a = pool.acquire();
                    FunctionCall abort = a.client().function("ABORT")) {
                assertThrows(RfcConnectionLostException.class, abort::call);
            }
            Map<String, Object> expected = Map.of("Destination", "WATCHED", "Size", 3, "Open", 1,
                    "Idle", 1, "InUse", 0, "Waiting", 0, "Failures", 1L);
            for (Map.Entry<String, Object> attribute : expected.entrySet()) {
                assertEquals(attribute.getValue(), mbeans.getAttribute(name, attribute.getKey()),
                        attribute.getKey());
            }
        }
        assertFalse(mbeans.isRegistered(name));
    }

    @Test
    void closedCallsClientsAndLeasesSayWhatHappened() throws Exception {
        RfcClient client = RfcClient.open(destination);
        FunctionCall call = client.function("ECHO");
        call.close();
        client.close();
        RfcClientPool pool = new RfcClientPool(destination, 1);
        RfcClientPool.Lease lease = pool.acquire();
        lease.close();
        pool.close();
        Map<Executable, String> cases = Map.of(
                () -> call.setBytes("RAW", 2, new byte[] {1, 2}),
                "the call of ECHO is closed: make a new one with client.function(\"ECHO\")",
                call::call,
                "the call of ECHO is closed: make a new one with client.function(\"ECHO\")",
                () -> call.getInt("INT"),
                "the call of ECHO is closed: make a new one with client.function(\"ECHO\")",
                () -> client.function("ECHO"),
                "cannot call ECHO: the client of ECHO is closed; open a new one with"
                        + " RfcClient.open, or lease one from an RfcClientPool",
                lease::client, "the lease is closed; acquire a new one from the pool",
                pool::acquire, "the pool for ECHO is closed; make a new RfcClientPool");
        for (Map.Entry<Executable, String> c : cases.entrySet()) {
            IllegalStateException e = assertThrows(IllegalStateException.class, c.getKey());
            assertEquals(c.getValue(), e.getMessage());
        }
    }

    @Test
    void aCallOnAClosedClientSaysSoEvenWithACallStillOpen() throws Exception {
        RfcClient client = RfcClient.open(destination);
        try (FunctionCall echo = client.function("ECHO")) {
            client.close();
            IllegalStateException e = assertThrows(IllegalStateException.class,
                    () -> echo.setInt("INT", 1).expectInt("INT").call());
            assertTrue(e.getMessage().startsWith("cannot call ECHO: the client of ECHO is closed"),
                    e::getMessage);
            assertSame(null, e.getCause());
        }
    }

    private static void echo(RfcClient client, int value) throws Exception {
        try (FunctionCall echo = client.function("ECHO")) {
            echo.setInt("INT", value).expectInt("INT").call();
            assertEquals(value, echo.getInt("INT"));
        }
    }

    interface Condition {
        boolean holds() throws Exception;
    }

    private static void awaitTrue(Condition condition) throws Exception {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
        while (!condition.holds()) {
            assertTrue(System.nanoTime() < deadline, "the condition did not hold within 30 s");
            Thread.sleep(20);
        }
    }
}
