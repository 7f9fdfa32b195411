package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.function.FunctionInterface;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.NativeLibrary;
import com.tarvik.sap.bapi.jni.RfcText;

/**
 * The process's one RFC server: the function modules it offers, the arguments with which it
 * accepts connections, transaction control and shut-down. Configure it, then {@link #start}
 * it and run one {@link RfcServerThread} per connection.
 *
 * <p>These methods change process-wide state without a lock of their own: call them from one
 * thread, and not while server threads are starting or dispatching (except
 * {@link #requestShutdown()}).
 */
public final class RfcServer {
    static {
        NativeLibrary.load();
    }

    private RfcServer() {
    }

    /** Adds an argument for accepting connections. */
    public static void addAcceptArgument(String argument) throws JRfcJniException {
        setAcceptArgument_n(RfcText.terminated(argument));
    }

    /** Offers a function module (name of at most 31 characters) with its documentation. */
    public static void addModule(String name, String documentation) throws JRfcJniException {
        setRfcServerModule_n(RfcText.terminated(name), RfcText.terminated(documentation));
    }

    /**
     * Declares the interface of an offered module: clients can look it up, and the RFC layer
     * refuses calls that do not fit it before the module runs.
     */
    public static void declareInterface(FunctionInterface declared) throws JRfcJniException {
        declareInterface_n(RfcText.terminated(declared.function()), declared.numbers(),
                declared.names());
    }

    /** Has the server threads answer transaction control (check, commit, rollback, confirm). */
    public static void enableTransactionControl() throws JRfcJniException {
        installTransactionControl_n();
    }

    /** Prepares {@code connections} connection slots, closing the connections of earlier ones. */
    public static void start(int connections) throws JRfcJniException {
        start_n(connections);
    }

    /**
     * Opens the listening socket of the accept arguments now, rather than at the first server
     * thread's accept, and returns its port as the RFC layer tells it through the port file of
     * the -f argument (0 without one). A client that is already there is served by the first
     * server thread. Call it after {@link #start}.
     */
    public static int listen() throws JRfcJniException {
        return listen_n();
    }

    /** Asks every server thread to stop after its current wait or request. */
    public static void requestShutdown() throws JRfcJniException {
        setShutdownFlag_n();
    }

    /** Releases the server once every server thread has stopped. */
    public static void cleanup() {
        cleanup_n();
    }

    static native void start_n(int connections) throws JRfcJniException;

    static native void declareInterface_n(byte[] name, int[] numbers, byte[] names)
            throws JRfcJniException;

    static native void cleanup_n();

    static native int listen_n() throws JRfcJniException;

    static native void installTransactionControl_n() throws JRfcJniException;

    static native void setShutdownFlag_n() throws JRfcJniException;

    static native void setAcceptArgument_n(byte[] argument) throws JRfcJniException;

    static native void setRfcServerModule_n(byte[] name, byte[] documentation)
            throws JRfcJniException;
}
