package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.client.FunctionCall;
import com.tarvik.sap.bapi.client.LogCapture;
import com.tarvik.sap.bapi.client.RfcClient;
import com.tarvik.sap.bapi.client.RfcClientPool;
import com.tarvik.sap.bapi.client.RfcConnectionLostException;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcType;
import java.lang.management.ManagementFactory;
import java.nio.file.Path;
import java.time.Duration;
import java.time.temporal.ChronoUnit;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.logging.Level;
import javax.management.MBeanServer;
import javax.management.ObjectName;
import javax.management.openmbean.CompositeData;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.io.TempDir;

/** What an operator sees of a server and its clients: log records, MBeans, the one-server rule. */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class ServerOperationsTest {
    private static final String SECRET = "Pa55-w0rd:never-logged";

    @TempDir
    Path directory;

    private JniSettings settings;
    private final CountDownLatch release = new CountDownLatch(1);

    @BeforeAll
    void start() throws Exception {
        settings = new JniSettings();
    }

    @AfterAll
    void stop() {
        settings.close();
    }

    private RfcFunctionServer.Builder server(String program) {
        return RfcFunctionServer.builder()
                .module(FunctionModule.named("Z_OK").importing("N", RfcType.INT, 4)
                        .implementation(call -> call.exporting().setInt("N",
                                call.importing().getInt("N") + 1)).build())
                .module(FunctionModule.named("Z_RAISE").implementation(call -> {
                    throw new AbapException("NOT_FOUND");
                }).build())
                .module(FunctionModule.named("Z_BROKEN").implementation(call -> {
                    throw new IllegalStateException("a bug in the module");
                }).build())
                .module(FunctionModule.named("Z_SLOW").implementation(call ->
                        Thread.sleep(60)).build())
                .module(FunctionModule.named("Z_WAIT").implementation(call ->
                        release.await(60, TimeUnit.SECONDS)).build())
                .program(program)
                .threads(2)
                .settings(settings)
                .transactionFile(directory.resolve(program + ".log"));
    }

    @Test
    void everyEventIsLoggedAndNoSecretAnywhere() throws Exception {
        try (LogCapture log = new LogCapture()) {
            List<Throwable> thrown = new ArrayList<>();
            RfcFunctionServer server = server("logged").slowCallThreshold(Duration.ofMillis(30))
                    .start();
            int port = server.port();
            RfcDestination destination = RfcDestination.builder("LOGGED")
                    .address("127.0.0.1", port).user("ALICE", "100", "E")
                    .password(SECRET.toCharArray()).slowCallThreshold(Duration.ofMillis(30))
                    .build();
            try (RfcClientPool pool = new RfcClientPool(destination, 1);
                    RfcClient outlived = RfcClient.open(destination)) {
                try (RfcClientPool.Lease lease = pool.acquire()) {
                    RfcClient client = lease.client();
                    call(client, "Z_OK");
                    call(client, "Z_SLOW");
                    thrown.add(assertThrows(Exception.class, () -> call(client, "Z_BROKEN")));
                    thrown.add(assertThrows(Exception.class, () -> call(client, "Z_RAISE")));
                } finally {
                    server.close();
                }
                thrown.add(assertThrows(RfcConnectionLostException.class,
                        () -> call(outlived, "Z_OK")));
            }
            Map<String, Level> expected = new HashMap<>();
            expected.put("opened a connection to LOGGED (127.0.0.1:" + port + ") as user ALICE",
                    Level.INFO);
            expected.put("RFC server logged listens on 127.0.0.1:" + port
                    + " with 2 thread(s) for Z_OK, Z_RAISE, Z_BROKEN, Z_SLOW, Z_WAIT", Level.INFO);
            expected.put("function module Z_SLOW took", Level.WARNING);
            expected.put("the call of Z_SLOW to LOGGED", Level.WARNING);
            expected.put("function module Z_BROKEN failed; the caller gets SYSTEM_FAILURE",
                    Level.SEVERE);
            expected.put("Z_RAISE raised NOT_FOUND", Level.FINE);
            expected.put("lost the connection to LOGGED (127.0.0.1:" + port + ") in a call of Z_OK",
                    Level.WARNING);
            expected.put("RFC server logged on port " + port + " stopped after", Level.INFO);
            expected.put("closed the connection to LOGGED", Level.FINE);
            for (Map.Entry<String, Level> event : expected.entrySet()) {
                assertTrue(log.has(event.getValue(), event.getKey()),
                        () -> "no " + event.getValue() + " record \"" + event.getKey() + "\" in "
                                + log.texts());
            }
            List<String> texts = log.texts();
            thrown.forEach(e -> texts.add(LogCapture.stackTrace(e)));
            texts.add(destination.toString());
            texts.add(destination.connectString());
            for (String text : texts) {
                assertFalse(text.contains(SECRET), text);
            }
        }
    }

    @Test
    void mbeansShowAKnownLoadUntilTheServerCloses() throws Exception {
        MBeanServer mbeans = ManagementFactory.getPlatformMBeanServer();
        ObjectName name = new ObjectName("com.tarvik.sap.bapi:type=Server,name=watched");
        try (RfcFunctionServer server = server("watched").start();
                RfcClient client = RfcClient.open(RfcDestination.loopback("W", server.port()));
                FunctionCall wait = client.function("Z_WAIT")) {
            for (int i = 0; i < 5; i++) {
                call(client, "Z_OK");
            }
            assertThrows(Exception.class, () -> call(client, "Z_BROKEN"));
            assertThrows(Exception.class, () -> call(client, "Z_BROKEN"));
            assertThrows(Exception.class, () -> call(client, "Z_RAISE"));
            wait.send();
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
            while ((int) mbeans.getAttribute(name, "ActiveThreads") != 1) {
                assertTrue(System.nanoTime() < deadline, "Z_WAIT did not start within 30 s");
                Thread.sleep(10);
            }
            release.countDown();
            wait.receive();
            Map<String, Object> expected = Map.of("Name", "watched", "Port", server.port(),
                    "Threads", 2, "ActiveThreads", 0, "Requests", 9L, "Failures", 2L,
                    "AbapExceptions", 1L);
            for (Map.Entry<String, Object> attribute : expected.entrySet()) {
                assertEquals(attribute.getValue(), mbeans.getAttribute(name, attribute.getKey()),
                        attribute.getKey());
            }
            Map<String, CompositeData> functions = new HashMap<>();
            for (CompositeData f : (CompositeData[]) mbeans.getAttribute(name, "Functions")) {
                functions.put((String) f.get("name"), f);
            }
            assertEquals(Map.of("Z_OK", 5L, "Z_BROKEN", 2L, "Z_RAISE", 1L, "Z_WAIT", 1L),
                    Map.of("Z_OK", functions.get("Z_OK").get("calls"),
                            "Z_BROKEN", functions.get("Z_BROKEN").get("calls"),
                            "Z_RAISE", functions.get("Z_RAISE").get("calls"),
                            "Z_WAIT", functions.get("Z_WAIT").get("calls")));
            assertEquals(2L, functions.get("Z_BROKEN").get("failures"));
            CompositeData ok = functions.get("Z_OK");
            long median = (long) ok.get("medianMicros");
            assertTrue(median <= (long) ok.get("p99Micros")
                    && (long) ok.get("p99Micros") <= (long) ok.get("maxMicros"), ok::toString);
        }
        assertFalse(mbeans.isRegistered(name));
    }

    @Test
    void aSecondServerInTheProcessIsRefusedWithTheReason() throws Exception {
        try (RfcFunctionServer first = server("first").start()) {
            IllegalStateException e = assertThrows(IllegalStateException.class,
                    () -> server("second").start());
            assertEquals("an RfcFunctionServer (first on port " + first.port() + ") already"
                    + " runs in this process: the RFC server is process-wide, so one"
                    + " RfcFunctionServer runs at a time; add the modules to that server, or"
                    + " close it before starting another", e.getMessage());
            try (RfcClient client = RfcClient.open(RfcDestination.loopback("A", first.port()))) {
                call(client, "Z_OK");
            }
        }
        try (RfcFunctionServer again = server("second").start();
                RfcClient client = RfcClient.open(RfcDestination.loopback("B", again.port()))) {
            call(client, "Z_OK");
        }
    }

    @Test
    void durationsTooLongToCountMeanNeverOnBothSides() throws Exception {
        Duration forever = ChronoUnit.FOREVER.getDuration();
        try (RfcFunctionServer server = server("forever").slowCallThreshold(forever).start()) {
            RfcDestination destination = RfcDestination.builder("FOREVER")
                    .address("127.0.0.1", server.port()).slowCallThreshold(forever)
                    .acquireTimeout(forever).idleExpiry(forever).checkAfterIdle(forever)
                    .retryDown(forever).build();
            try (RfcClientPool pool = new RfcClientPool(destination, 1)) {
                for (int i = 0; i < 2; i++) {
                    try (RfcClientPool.Lease lease = pool.acquire()) {
                        call(lease.client(), "Z_OK");
                    }
                }
            }
        }
        // The close timeout is the server's own; the layer's waits end within a day.
        RfcFunctionServer.builder().closeTimeout(forever).module(FunctionModule.named("Z_NONE")
                .implementation(call -> { }).build()).settings(settings)
                .transactionFile(directory.resolve("forever-close.log")).start().close();
        IllegalArgumentException tooLong = assertThrows(IllegalArgumentException.class,
                () -> RfcFunctionServer.builder().idleTimeout(Duration.ofHours(25)));
        assertEquals("the idle timeout must be at most 24 hours", tooLong.getMessage());
    }

    private static void call(RfcClient client, String function) throws Exception {
        try (FunctionCall call = client.function(function)) {
            if (function.equals("Z_OK")) {
                call.setInt("N", 41).expectInt("N").call();
                assertEquals(42, call.getInt("N"));
            } else {
                call.call();
            }
        }
    }

}
