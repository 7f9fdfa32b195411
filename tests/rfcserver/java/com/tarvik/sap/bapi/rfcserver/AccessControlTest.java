package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tarvik.sap.bapi.client.FunctionCall;
import com.tarvik.sap.bapi.client.LogCapture;
import com.tarvik.sap.bapi.client.RfcAccessDeniedException;
import com.tarvik.sap.bapi.client.RfcClient;
import com.tarvik.sap.bapi.client.RfcDestination;
import com.tarvik.sap.bapi.jni.JniSettings;
import com.tarvik.sap.bapi.jni.RfcType;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Base64;
import java.util.HexFormat;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.logging.Level;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.io.TempDir;

/** A server that has callers log on and lets each call only the modules it may. */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class AccessControlTest {
    private static final String ALICE_SECRET = "alice-Pa55!";
    private static final String BOB_SECRET = "bob-Pa55!";
    private static final int ITERATIONS = 1000; // enough to test; real entries use the default

    @TempDir
    static Path directory;

    private final AtomicInteger bookings = new AtomicInteger();
    private JniSettings settings;
    private RfcFunctionServer server;

    @BeforeAll
    void start() throws Exception {
        settings = new JniSettings();
        Path users = directory.resolve("access.properties");
        Files.writeString(users, String.join("\n",
                "user.ALICE = " + AccessControl.hash(ALICE_SECRET.toCharArray(), ITERATIONS),
                "user.BOB = " + AccessControl.hash(BOB_SECRET.toCharArray(), ITERATIONS),
                "module.Z_BOOK = ALICE",
                ""), StandardCharsets.UTF_8);
        assertFalse(Files.readString(users).contains(ALICE_SECRET));
        server = RfcFunctionServer.builder()
                .module(FunctionModule.named("Z_READ").implementation(call ->
                        call.exporting().setInt("N", bookings.get())).build())
                .module(FunctionModule.named("Z_BOOK").importing("N", RfcType.INT, 4)
                        .implementation(call -> bookings.addAndGet(call.importing().getInt("N")))
                        .build())
                .accessControl(AccessControl.load(users))
                .program("guarded")
                .threads(2)
                .settings(settings)
                .transactionFile(directory.resolve("transactions.log"))
                .start();
    }

    @AfterAll
    void stop() {
        server.close();
        settings.close();
    }

    private RfcDestination as(String user, String secret) {
        RfcDestination.Builder builder = RfcDestination.builder("GUARDED")
                .address("127.0.0.1", server.port()).user(user, "100", "E");
        if (secret != null) {
            builder.password(secret.toCharArray());
        }
        return builder.build();
    }

    @Test
    void aUserWithTheRightSecretCallsWhatItMay() throws Exception {
        try (RfcClient alice = RfcClient.open(as("ALICE", ALICE_SECRET));
                RfcClient bob = RfcClient.open(as("BOB", BOB_SECRET));
                FunctionCall book = alice.function("Z_BOOK");
                FunctionCall read = bob.function("Z_READ")) {
            int before = bookings.get();
            book.setInt("N", 5).call();
            book.setInt("N", 2).call();
            read.expectInt("N").call();
            assertEquals(before + 7, read.getInt("N"));
        }
    }

    @Test
    void refusedLogonsAndCallsSayWhyAtTheClientAndAreLogged() throws Exception {
        String where = "GUARDED (127.0.0.1:" + server.port() + ")";
        String logonRefused = " refused the logon of user ";
        record Case(String user, String secret, String function, String exception, String text,
                String logged) {
        }
        List<Case> cases = List.of(
                new Case("ALICE", "wrong", "Z_READ", AccessControl.LOGON_REFUSED,
                        "the server " + where + logonRefused + "ALICE: unknown user or wrong"
                                + " password; check the user and password of destination GUARDED",
                        "refused the logon of user ALICE from 127.0.0.1"),
                new Case("MALLORY", ALICE_SECRET, "Z_READ", AccessControl.LOGON_REFUSED,
                        "the server " + where + logonRefused + "MALLORY: unknown user or wrong"
                                + " password; check the user and password of destination GUARDED",
                        "refused the logon of user MALLORY"),
                new Case("BOB", null, "Z_READ", AccessControl.LOGON_REFUSED,
                        "the server " + where + logonRefused + "BOB: unknown user or wrong"
                                + " password; check the user and password of destination GUARDED",
                        "refused the logon of user BOB"),
                new Case("BOB", BOB_SECRET, "Z_BOOK", AccessControl.NOT_AUTHORIZED,
                        "user BOB may not call Z_BOOK on the server " + where,
                        "refused user BOB a call of Z_BOOK"));
        int before = bookings.get();
        List<String> texts = new ArrayList<>();
        try (LogCapture log = new LogCapture()) {
            for (Case c : cases) {
                try (RfcClient client = RfcClient.open(as(c.user(), c.secret()));
                        FunctionCall call = client.function(c.function())) {
                    if (c.function().equals("Z_BOOK")) {
                        call.setInt("N", 100);
                    }
                    RfcAccessDeniedException e = assertThrows(RfcAccessDeniedException.class,
                            call::call, c.user());
                    assertEquals(c.exception(), e.exceptionName());
                    assertEquals(c.text(), e.getMessage());
                    assertTrue(e.getCause() != null);
                    texts.add(LogCapture.stackTrace(e));
                    // The refusal stands for every later call on the connection as well.
                    assertThrows(RfcAccessDeniedException.class, call::call);
                }
                assertTrue(log.has(Level.WARNING, c.logged()), log.texts()::toString);
            }
            texts.addAll(log.texts());
        }
        assertEquals(before, bookings.get());
        for (String text : texts) {
            for (String secret : List.of(ALICE_SECRET, BOB_SECRET)) {
                assertFalse(text.contains(secret), text);
            }
        }
    }

    @Test
    void storedSecretsAreSaltedAndCheckedAsSuch() {
        char[] secret = ALICE_SECRET.toCharArray();
        String first = AccessControl.hash(secret, ITERATIONS);
        String second = AccessControl.hash(secret, ITERATIONS);
        assertTrue(first.startsWith("pbkdf2-sha256:1000:"), first);
        assertFalse(first.equals(second), "two hashes of one secret share a salt");
        AccessControl control = AccessControl.builder().user("ALICE", first).build();
        assertTrue(control.logOn("ALICE", secret));
        assertFalse(control.logOn("ALICE", "alice-Pa55?".toCharArray()));
        assertFalse(control.logOn("EVE", secret));
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> AccessControl.builder().user("ALICE", ALICE_SECRET));
        assertFalse(e.getMessage().contains(ALICE_SECRET), e::getMessage);
    }

    // Published PBKDF2-HMAC-SHA256 vectors: stored forms made elsewhere must keep logging on.
    @Test
    void storedSecretsFollowTheStandardDerivation() {
        Object[][] vectors = {
            {"passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
            {"Password", "NaCl", 80000,
                "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
        };
        Base64.Encoder base64 = Base64.getEncoder();
        for (Object[] v : vectors) {
            String stored = "pbkdf2-sha256:" + v[2] + ":"
                    + base64.encodeToString(((String) v[1]).getBytes(StandardCharsets.US_ASCII)) + ":"
                    + base64.encodeToString(HexFormat.of().parseHex((String) v[3]));
            AccessControl control = AccessControl.builder().user("U", stored).build();
            assertTrue(control.logOn("U", ((String) v[0]).toCharArray()), stored);
            assertFalse(control.logOn("U", "other".toCharArray()), stored);
        }
    }
}
