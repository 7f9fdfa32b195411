package com.tarvik.sap.bapi.jni;

/** Plain JNI region copies into and out of a native buffer: the table benchmark's floor. */
final class TableFloor {
    static {
        System.loadLibrary("rfcjava_bench_floor");
    }

    private TableFloor() {
    }

    static native long allocate(long bytes);

    static native void free(long address);

    /** Copies the row into the buffer at row {@code index} (GetByteArrayRegion). */
    static native void putRow(long address, int index, int rowLength, byte[] row);

    /** Copies row {@code index} of the buffer into {@code into} (SetByteArrayRegion). */
    static native void getRow(long address, int index, int rowLength, byte[] into);

    /** Returns the C heap's free pages to the system before a resident-memory reading. */
    static native void trim();

    /** A new array of the buffer's bytes at {@code offset} (SetByteArrayRegion). */
    static native byte[] getBytes(long address, long offset, int length);
}
