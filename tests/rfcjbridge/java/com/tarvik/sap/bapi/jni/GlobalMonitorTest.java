package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.awaitBlocked;
import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * JniSettings and Connection.getLastRfcException: the settings object is the global monitor
 * that guards reading the RFC library's last error.
 */
class GlobalMonitorTest {
    private long connection;

    @BeforeEach
    void openConnectionRecord() {
        connection = RfcErrorHooks.connectionRecord(7);
    }

    @AfterEach
    void freeConnectionRecord() {
        RfcErrorHooks.freeConnectionRecord(connection);
    }

    /** Reads the last error on another thread while this one holds `held`'s monitor. */
    private byte[] readLastErrorWhileHolding(Object held, boolean expectBlocked) throws Exception {
        AtomicReference<byte[]> result = new AtomicReference<>();
        AtomicReference<Throwable> failure = new AtomicReference<>();
        Thread reader = new Thread(() -> {
            try {
                RfcErrorHooks.setLastError(1, "KEY", "held up");
                result.set(new Connection().getLastRfcException(connection));
            } catch (Throwable e) {
                failure.set(e);
            }
        });
        boolean finishedWhileHeld;
        synchronized (held) {
            reader.start();
            if (expectBlocked) {
                awaitBlocked(reader);
            } else {
                reader.join(10_000);
            }
            finishedWhileHeld = !reader.isAlive();
        }
        reader.join();
        assertEquals(!expectBlocked, finishedWhileHeld);
        assertNull(failure.get());
        return result.get();
    }

    @Test
    void initializeMakesARecordAndDeleteOfZeroDoesNothing() throws Exception {
        JniSettings settings = new JniSettings();
        assertNotEquals(0, settings.record());
        settings.delete(0);
        settings.close();
    }

    @Test
    void getLastRfcExceptionWaitsForTheSettingsObject() throws Exception {
        try (JniSettings settings = new JniSettings()) {
            assertArrayEquals(Expect.bytes("held up"), readLastErrorWhileHolding(settings, true));
        }
    }

    @Test
    void deletingAnOlderSettingsRecordKeepsTheNewerMonitor() throws Exception {
        JniSettings older = new JniSettings();
        try (JniSettings newer = new JniSettings()) {
            older.close();
            assertArrayEquals(Expect.bytes("held up"), readLastErrorWhileHolding(newer, true));
        }
    }

    @Test
    void withoutSettingsTheLastErrorIsReadWithoutAMonitor() throws Exception {
        JniSettings settings = new JniSettings();
        settings.close();
        assertArrayEquals(Expect.bytes("held up"), readLastErrorWhileHolding(settings, false));
    }

    @Test
    void getLastRfcExceptionReturnsExactlyTheMessageBytes() throws Exception {
        RfcErrorHooks.setLastError(3, "RFC_ERROR_COMMUNICATION", "partner not reached");
        assertArrayEquals(Expect.bytes("partner not reached"),
                new Connection().getLastRfcException(connection));
        String longest = "m".repeat(600);
        RfcErrorHooks.setLastError(3, "K", longest);
        assertArrayEquals(Expect.bytes(longest.substring(0, 512)),
                new Connection().getLastRfcException(connection));
    }

    @Test
    void aConnectionWithoutHandleHasNoErrorToReport() throws Exception {
        long lost = RfcErrorHooks.connectionRecord(0);
        try {
            RfcErrorHooks.setLastError(3, "KEY", "not for a lost connection");
            assertArrayEquals(new byte[0], new Connection().getLastRfcException(lost));
            assertTrue(new Connection().lastErrorMessage().isEmpty());
        } finally {
            RfcErrorHooks.freeConnectionRecord(lost);
        }
    }

    @Test
    void aZeroConnectionRecordIsRefused() {
        bridgeError(() -> new Connection().getLastRfcException(0), "IllegalArgument2",
                "{long connection = 0} - getLastRfcException(long)");
    }
}
