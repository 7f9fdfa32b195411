package com.tarvik.sap.bapi.jni;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.fail;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import org.junit.jupiter.api.function.Executable;

/** Assertions and helpers shared by the bridge's tests. */
final class Expect {
    private Expect() {
    }

    /** Asserts that the call raises the bridge exception with this kind and these details. */
    static JRfcJniException bridgeError(Executable call, String kind, String... details) {
        JRfcJniException e = assertThrows(JRfcJniException.class, call);
        assertFalse(e.isRfcError(), e::toString);
        assertEquals(kind, e.getKind(), e::toString);
        assertArrayEquals(details, e.getDetails(), e::toString);
        assertEquals(1, e.getReturnCode());
        return e;
    }

    /** A zero-terminated name or text, as the bridge takes it. */
    static byte[] z(String text) {
        return RfcText.terminated(text);
    }

    static byte[] bytes(String text) {
        return text.getBytes(StandardCharsets.ISO_8859_1);
    }

    static byte[] hex(String digits) {
        byte[] result = new byte[digits.length() / 2];
        for (int i = 0; i < result.length; i++) {
            result[i] = (byte) Integer.parseInt(digits.substring(2 * i, 2 * i + 2), 16);
        }
        return result;
    }

    /** Waits until the thread is blocked on a monitor; fails if it ends or never blocks. */
    static void awaitBlocked(Thread thread) throws InterruptedException {
        for (int i = 0; i < 10_000; i++) {
            if (thread.getState() == Thread.State.BLOCKED) {
                return;
            }
            if (thread.getState() == Thread.State.TERMINATED) {
                fail("the thread finished without waiting for the monitor");
            }
            Thread.sleep(1);
        }
        fail("the thread never waited for the monitor: " + Arrays.toString(thread.getStackTrace()));
    }
}
