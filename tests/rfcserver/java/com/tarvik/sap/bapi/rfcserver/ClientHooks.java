package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.NativeLibrary;

/**
 * Test-only natives (librfcserver_test_hooks.so): an RFC client made directly of the RFC layer's
 * client calls. Lists are the addresses of RfcParameter and RfcTableParameter lists, or 0.
 */
final class ClientHooks {
    static {
        NativeLibrary.load();
        System.loadLibrary("rfcserver_test_hooks");
    }

    private ClientHooks() {
    }

    /** The connection's handle, or 0. */
    static native int open(String connect);

    static native void close(int handle);

    static native int callReceive(int handle, String function, long exporting, long importing,
            long tables);

    static native String createTransactionId(int handle);

    static native int indirectCall(int handle, String function, long exporting, long tables,
            String transactionId);

    static native int confirm(int handle, String transactionId);

    static native String lastErrorKey();

    /** The feature words this process tells partners in the hellos that follow. */
    static native void setFeatures(String words);
}
