package com.tarvik.sap.bapi.jni;

/**
 * Test-only natives (librfcjbridge_test_hooks.so) that produce what no native of the bridge can
 * produce yet: an RFC library failure with a last error, on a connection record of the test's
 * choice, and the bridge's out-of-memory report.
 */
final class RfcErrorHooks {
    static {
        NativeLibrary.load();
        System.loadLibrary("rfcjbridge_test_hooks");
    }

    private RfcErrorHooks() {
    }

    /** Gives the calling thread the RFC layer's last error. */
    static native void setLastError(int group, String key, String message);

    static native long connectionRecord(int handle);

    static native int connectionHandle(long record);

    static native void freeConnectionRecord(long record);

    /** Raises the RFC error exception with texts read from the last error under the monitor. */
    static native void raiseRfcError(Object monitor, long connection, String function,
            int returnCode) throws JRfcJniException;

    /** Raises the RFC error exception with the given error record. */
    static native void raiseRfcErrorWith(Object monitor, long connection, String function,
            int returnCode, int group, String key, String message) throws JRfcJniException;

    static native void raiseOutOfMemory(String operation) throws JRfcJniException;

    static native String errorText(int code);
}
