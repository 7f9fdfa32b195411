package com.tarvik.sap.bapi.jni;

/**
 * Loads the RFC bridge, {@code librfcjbridge.so}, once per class loader. Every class with native
 * methods calls {@link #load()} from its static initialiser; the library is found on
 * {@code java.library.path}.
 */
public final class NativeLibrary {
    static {
        System.loadLibrary("rfcjbridge");
    }

    private NativeLibrary() {
    }

    /** Makes sure the bridge is loaded; later calls do nothing. */
    public static void load() {
        // Loading happens in the static initialiser, which the JVM runs exactly once.
    }
}
