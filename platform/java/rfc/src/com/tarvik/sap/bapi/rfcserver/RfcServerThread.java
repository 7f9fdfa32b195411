package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.NativeLibrary;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.RfcTableParameter;
import com.tarvik.sap.bapi.jni.RfcText;
import java.nio.ByteBuffer;

/**
 * A thread that serves one RFC server connection: it accepts the connection, dispatches
 * requests until the server shuts down, and closes it.
 *
 * <p>The bridge calls {@link #execute(byte[])} on this thread for every request; inside it,
 * read the call's parameters with {@link #getData}, answer with {@link #sendData}, or raise an
 * ABAP exception with {@link #raise}. With transaction control enabled the bridge also calls
 * the four transaction methods, whose defaults accept every transaction.
 */
public abstract class RfcServerThread extends Thread {
    static {
        NativeLibrary.load();
    }

    /** {@link #serveConnection()}'s result when every connection slot is taken. */
    public static final int NO_SLOT = -1;

    // next_n's result when it hands out a call, and its answer when none was handed out.
    private static final int CALL = -2;
    private static final int NO_ANSWER = -1;
    // A call's answer as a server function's result: served, or failed without raising.
    private static final int SERVED = 0;
    private static final int FAILED = 1;

    private final int waitSeconds;
    // The name of the call next_n handed out, zero-terminated: the bridge writes it straight to
    // this memory, which it finds once per connection.
    private final ByteBuffer function = ByteBuffer.allocateDirect(32);
    private long slot;
    private volatile JRfcJniException failure;

    /**
     * @param name the thread's name
     * @param waitSeconds how long each wait for a request lasts before the shutdown flag is
     *     looked at again
     */
    protected RfcServerThread(String name, int waitSeconds) {
        super(name);
        this.waitSeconds = waitSeconds;
    }

    /** Serves one connection; an exception that ends it is kept for {@link #getFailure()}. */
    @Override
    public void run() {
        try {
            serveConnection();
        } catch (JRfcJniException e) {
            failure = e;
        }
    }

    /**
     * Accepts one connection on this thread, dispatches its requests until the partner leaves,
     * the server shuts down or a request throws, and closes it.
     *
     * @return 1 or 0 when the server shuts down, the RFC library's code when the connection
     *     ended; {@link #NO_SLOT} when no slot was free
     */
    protected final int serveConnection() throws JRfcJniException {
        slot = init_n();
        if (slot == 0) {
            return NO_SLOT;
        }
        try {
            return serveCalls();
        } finally {
            long served = slot;
            slot = 0;
            close_n(served);
        }
    }

    // The connection's requests until it ends. A call without a transaction is handed out to
    // run execute here, outside the layer's callback, and is answered by the next next_n (or at
    // once when execute throws); every other request is dispatched inside next_n, as serve_n
    // dispatches it.
    private int serveCalls() throws JRfcJniException {
        int answer = NO_ANSWER;
        int code;
        while ((code = next_n(slot, waitSeconds, function, answer)) == CALL) {
            int length = 0;
            while (function.get(length) != 0) {
                length++;
            }
            byte[] name = new byte[length];
            function.get(0, name);
            boolean served = false;
            try {
                execute(name);
                served = true;
            } finally {
                if (!served) {
                    // The caller is told the call failed; the connection ends with the throw.
                    answer_n(slot, FAILED);
                }
            }
            answer = SERVED;
        }
        return code;
    }

    /** The exception that ended {@link #run()}, or null. */
    public JRfcJniException getFailure() {
        return failure;
    }

    /** Serves a request for the function module {@code function} (its name's bytes). */
    protected abstract void execute(byte[] function) throws JRfcJniException;

    /** Whether to run the transaction: 0 runs it. */
    protected int checkTransactionId(byte[] transactionId) {
        return 0;
    }

    /** Commits the transaction's work: 0 on success. */
    protected int commit(byte[] transactionId) {
        return 0;
    }

    /** Rolls the transaction's work back: 0 on success. */
    protected int rollback(byte[] transactionId) {
        return 0;
    }

    /** The partner confirms the transaction: its ID may be forgotten. */
    protected void confirmTransactionId(byte[] transactionId) {
    }

    /**
     * Called before the answers to transactional requests are sent, once for the requests that
     * arrived together: 0 when every commit made so far on this thread is durable, so that a
     * {@link #commit} may return before its commit is; otherwise the connection is closed
     * without answering them, and an exception thrown here counts as such a failure.
     */
    protected int awaitCommits() {
        return 0;
    }

    /** Reads the current request's parameters and tables. */
    protected void getData(RfcParameter importing, RfcTableParameter tables)
            throws JRfcJniException {
        getData_n(slot, importing.handle(), tables.handle());
    }

    /**
     * Reads the current request's parameters and tables into an importing list kept from an
     * earlier request: recording, the type and length of each entry are written to
     * {@code declared} (two numbers per entry); otherwise each entry gets those back, with an
     * empty value, before the request is read. False, with nothing read, when the list's entries
     * do not fit {@code declared}.
     */
    boolean receive(RfcParameter importing, int[] declared, boolean recording,
            RfcTableParameter tables) throws JRfcJniException {
        return receive_n(slot, importing.handle(), declared, recording, tables.handle());
    }

    /** Sends the current request's results. */
    protected void sendData(RfcParameter exporting, RfcTableParameter tables)
            throws JRfcJniException {
        sendData_n(slot, exporting.handle(), tables.handle());
    }

    /** Answers the current request with an ABAP exception. */
    protected void raise(String exception) throws JRfcJniException {
        raise_n(slot, RfcText.terminated(exception));
    }

    /** Answers the current request with an ABAP exception and tables. */
    protected void raiseTables(String exception, RfcTableParameter tables)
            throws JRfcJniException {
        raiseTables_n(slot, RfcText.terminated(exception), tables.handle());
    }

    /**
     * Answers the current request with an ABAP exception, its message (null: the layer's
     * "function module F raised exception E") and tables.
     */
    protected void raiseText(String exception, String message, RfcTableParameter tables)
            throws JRfcJniException {
        raiseText_n(slot, RfcText.terminated(exception),
                message == null ? null : RfcText.terminated(message), tables.handle());
    }

    /** The attributes record of the current connection (554 bytes). */
    protected byte[] attributes() throws JRfcJniException {
        return getRfcAttributes_n(slot);
    }

    /**
     * The logon secret the caller told when it connected (PASSWD of its connect string), once:
     * empty when it told none or it was taken before. Wipe the array after use.
     */
    protected byte[] takeLogonSecret() throws JRfcJniException {
        return takeLogonSecret_n(slot);
    }

    /**
     * The unit of several calls being served, as it stands: during the dispatch of each of its
     * calls and in the transaction methods it leads to.
     *
     * @param queue its queue, or null for none
     * @param sequence its place in the queue, as the client numbered it
     * @param call the call dispatched now or last, counted from 1 (0 before the first)
     * @param calls how many calls it holds
     * @param function the function of {@code call}
     * @param failedCall the call that failed, counted from 1; 0 while none has
     * @param key the failure's key, once a call failed
     * @param message the failure's message, once a call failed
     */
    public record ServedUnit(String queue, long sequence, int call, int calls, String function,
            int failedCall, String key, String message) {
    }

    /** The unit being served, or null when the request is a single call. */
    protected ServedUnit servedUnit() throws JRfcJniException {
        byte[][] texts = new byte[4][];
        long[] numbers = getUnit_n(slot, texts);
        if (numbers == null) {
            return null;
        }
        String queue = RfcText.text(texts[0]);
        return new ServedUnit(queue.isEmpty() ? null : queue, numbers[0], (int) numbers[1],
                (int) numbers[2], RfcText.text(texts[1]), (int) numbers[3],
                RfcText.text(texts[2]), RfcText.text(texts[3]));
    }

    native long init_n() throws JRfcJniException;

    native int dispatch_n(long slot, int waitSeconds) throws JRfcJniException;

    /**
     * dispatch_n until the connection ends: the thread waits for each next request inside this
     * one call. The result is dispatch_n's, never 7.
     */
    native int serve_n(long slot, int waitSeconds) throws JRfcJniException;

    /**
     * Answers the call the last next_n handed out with {@code answer} (NO_ANSWER: none was),
     * then serves requests as serve_n until one is a call without a transaction: that one is
     * left open, its name written zero-terminated to {@code function} (a direct buffer of 32
     * bytes, the same for every next_n of a connection), and CALL returned. Otherwise serve_n's
     * result.
     */
    native int next_n(long slot, int waitSeconds, ByteBuffer function, int answer)
            throws JRfcJniException;

    /** Answers the call next_n handed out with a server function's result; the layer's code. */
    native int answer_n(long slot, int result) throws JRfcJniException;

    native void close_n(long slot) throws JRfcJniException;

    native void getData_n(long slot, long importing, long tables) throws JRfcJniException;

    native boolean receive_n(long slot, long importing, int[] declared, boolean recording,
            long tables) throws JRfcJniException;

    native void sendData_n(long slot, long exporting, long tables) throws JRfcJniException;

    native byte[] getRfcAttributes_n(long slot) throws JRfcJniException;

    native byte[] takeLogonSecret_n(long slot) throws JRfcJniException;

    native void raise_n(long slot, byte[] exception) throws JRfcJniException;

    native void raiseTables_n(long slot, byte[] exception, long tables) throws JRfcJniException;

    native void raiseText_n(long slot, byte[] exception, byte[] message, long tables)
            throws JRfcJniException;

    native long[] getUnit_n(long slot, byte[][] texts) throws JRfcJniException;
}
