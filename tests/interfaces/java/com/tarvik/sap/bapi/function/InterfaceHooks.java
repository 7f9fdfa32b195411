package com.tarvik.sap.bapi.function;

/** What the interface tests must see or change beneath the Java API (tests/interfaces/hooks). */
final class InterfaceHooks {
    static {
        System.loadLibrary("interfaces_test_hooks");
    }

    private InterfaceHooks() {
    }

    /** Calls of a function of the RFC layer so far, such as "RfcGetInterface". */
    static native long callCount(String function);

    /** The feature words this process tells partners in the hellos that follow. */
    static native void setFeatures(String words);
}
