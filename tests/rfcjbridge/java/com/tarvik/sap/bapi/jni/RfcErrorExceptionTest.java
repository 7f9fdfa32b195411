package com.tarvik.sap.bapi.jni;

import static com.tarvik.sap.bapi.jni.Expect.awaitBlocked;
import static com.tarvik.sap.bapi.jni.Expect.bridgeError;
import static com.tarvik.sap.bapi.jni.Expect.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The RFC error exception as the bridge raises it for a failed RFC library call. */
class RfcErrorExceptionTest {
    private static JRfcJniException raise(long connection, String function, int code) {
        return assertThrows(JRfcJniException.class,
                () -> RfcErrorHooks.raiseRfcError(new Object(), connection, function, code));
    }

    @Test
    void carriesTheCodeFunctionAndLastErrorTexts() {
        RfcErrorHooks.setLastError(104, "RFC_ERROR_SYSTEM_FAILURE", "Function FOO not found");
        JRfcJniException e = raise(0, "RfcCall", 2);
        assertTrue(e.isRfcError());
        assertEquals(2, e.getReturnCode());
        assertEquals("RfcCall", e.getFunctionName());
        assertEquals(104, e.getGroup());
        assertArrayEquals(bytes("RFC_ERROR_SYSTEM_FAILURE"), e.getKeyBytes());
        assertArrayEquals(bytes("Function FOO not found"), e.getMessageBytes());
        assertNull(e.getKind());
        assertArrayEquals(new String[0], e.getDetails());
        assertEquals("RfcCall failed with return code 2 (group 104, key RFC_ERROR_SYSTEM_FAILURE):"
                + " Function FOO not found", e.getMessage());
    }

    @Test
    void emptyTextsGiveEmptyArrays() {
        RfcErrorHooks.setLastError(0, "", "");
        JRfcJniException e = raise(0, "RfcListen", 1);
        assertArrayEquals(new byte[0], e.getKeyBytes());
        assertArrayEquals(new byte[0], e.getMessageBytes());
    }

    @Test
    void textsFillingTheirFieldsAreTakenWhole() {
        String key = "K".repeat(32);
        String message = "M".repeat(512);
        RfcErrorHooks.setLastError(1, key, message);
        JRfcJniException e = raise(0, "RfcCall", 1);
        assertEquals(key, e.getKey());
        assertEquals(message, e.getRfcMessage());
    }

    @ParameterizedTest(name = "return code {0} leaves handle {1}")
    @CsvSource({"1, 42", "2, 42", "3, 0", "6, 0", "7, 42"})
    void lostConnectionsLoseTheirHandle(int code, int handleAfter) {
        long connection = RfcErrorHooks.connectionRecord(42);
        try {
            RfcErrorHooks.setLastError(1, "KEY", "text");
            assertEquals(code, raise(connection, "RfcCall", code).getReturnCode());
            assertEquals(handleAfter, RfcErrorHooks.connectionHandle(connection));
        } finally {
            RfcErrorHooks.freeConnectionRecord(connection);
        }
    }

    @Test
    void aGivenErrorRecordIsUsedInsteadOfTheLastError() {
        RfcErrorHooks.setLastError(9, "LAST", "last error");
        long connection = RfcErrorHooks.connectionRecord(5);
        try {
            JRfcJniException e = assertThrows(JRfcJniException.class,
                    () -> RfcErrorHooks.raiseRfcErrorWith(new Object(), connection, "RfcTxCommit",
                            6, 17, "TX_KEY", "commit failed"));
            assertEquals(17, e.getGroup());
            assertEquals("TX_KEY", e.getKey());
            assertEquals("commit failed", e.getRfcMessage());
            assertEquals(0, RfcErrorHooks.connectionHandle(connection));
        } finally {
            RfcErrorHooks.freeConnectionRecord(connection);
        }
    }

    @Test
    void theLastErrorIsReadUnderTheReceiversMonitor() throws Exception {
        Object receiver = new Object();
        AtomicReference<Throwable> raised = new AtomicReference<>();
        Thread caller = new Thread(() -> {
            try {
                RfcErrorHooks.setLastError(1, "KEY", "on the caller's thread");
                RfcErrorHooks.raiseRfcError(receiver, 0, "RfcCall", 1);
            } catch (Throwable e) {
                raised.set(e);
            }
        });
        synchronized (receiver) {
            caller.start();
            awaitBlocked(caller);
        }
        caller.join();
        assertEquals("on the caller's thread",
                ((JRfcJniException) raised.get()).getRfcMessage());
    }

    @Test
    void theLastErrorBelongsToTheCallingThread() throws Exception {
        RfcErrorHooks.setLastError(1, "MINE", "this thread's error");
        Thread other = new Thread(() -> RfcErrorHooks.setLastError(2, "OTHER", "other thread"));
        other.start();
        other.join();
        assertEquals("this thread's error", raise(0, "RfcCall", 1).getRfcMessage());
    }

    @Test
    void outOfMemoryIsAnUnexpectedExceptionNamingTheOperation() {
        bridgeError(() -> RfcErrorHooks.raiseOutOfMemory("initialize_n(int, int)"),
                "JniUnexpectedException", "JniOutOfMemory", "initialize_n(int, int)");
    }

    @ParameterizedTest(name = "code {0}: {1}")
    @CsvSource(delimiter = '|', value = {
        "1|GetByteArrayElements()", "2|GetStringUTFChars()", "3|NewByteArray()",
        "4|NewStringUTF()", "101|IllegalArgument2", "102|JniNoConnectionException",
        "103|JniInvalidDataType", "104|JniAPINullPointerException", "105|JniAPIOtherException",
        "106|JniBadBCDNumberFormat", "107|JniOutOfMemory", "108|JniTableNullPointerException",
        "109|JniTableOtherException", "110|JniUnexpectedException",
        "111|RFC_SERVER_NOT_INITIALIZED", "112|RFC_SERVER_ALREADY_INITIALIZED",
        "113|RFC_SERVER_INVALID_CONNECTION", "114|RFC_SERVER_INVALID_POINTER",
        "115|RFC_SERVER_JNI_CALL_FUNCTION", "116|RFC_SERVER_JNI_TRCONTROL",
        "201|{byte[] argument = null}", "202|{byte[] name = null}", "203|{byte[] field = null}",
        "204|{byte[] row = null}", "205|{String name = null}", "206|{String field = null}"})
    void theVocabularyIsFixed(int code, String text) {
        assertEquals(text, RfcErrorHooks.errorText(code));
    }
}
