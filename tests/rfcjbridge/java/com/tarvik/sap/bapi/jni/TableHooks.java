package com.tarvik.sap.bapi.jni;

/**
 * Test-only natives (librfcjbridge_test_hooks.so) that show what lies beneath the table API:
 * the RFC layer's call counts and installed layouts, a table record's field arrays and
 * descriptor block, and the descriptor blocks of a table-parameter list.
 */
final class TableHooks {
    static {
        NativeLibrary.load();
        System.loadLibrary("rfcjbridge_test_hooks");
    }

    private TableHooks() {
    }

    /** Calls made so far in this process to the RFC layer's function of that name. */
    static native long callCount(String function);

    /** The address of the table record's field descriptor array. */
    static native long fieldArray(long table);

    static native int fieldType(long table, int field);

    /** The field's word in the record's offsets array, top bit included. */
    static native long offsetWord(long table, int field);

    static native int typeHandle(long table);

    /** A field's type as the RFC layer installed it. */
    static native int installedFieldType(int typeHandle, int field);

    /** Name length, type handle, row length, internal table, mode, new-table flag. */
    static native long[] recordDescriptor(long table);

    static native long[] entryDescriptor(long list, int index);

    static native String entryName(long list, int index);
}
