package com.tarvik.sap.bapi.client;

/** The native side of {@link SmallCallBenchmark}; one benchmark per process. */
final class SmallCallFloor {
    static {
        System.loadLibrary("rfcclient_bench_floor");
    }

    private SmallCallFloor() {
    }

    /** Serves ECHO_SMALL through the RFC layer for that many connections; the port, or 0. */
    static native int startServer(int connections);

    /** A relay to the server for one connection, recording its frames; its port, or 0. */
    static native int startRecording();

    /** Once the relayed connection is closed: request size * 65536 + reply size, or 0. */
    static native long recorded();

    /** Connects the floor's client to its responder. */
    static native boolean openFloor();

    /** Nanoseconds for that many round trips of the recorded frames; -1 on failure. */
    static native long floorRound(int calls);

    /** Opens the layer's C client to the server. */
    static native boolean openLayerClient();

    /** Nanoseconds for that many calls through the layer's C client; -1 on failure. */
    static native long layerRound(int calls);

    /** Closes everything and waits for the server's threads. */
    static native void stop();
}
