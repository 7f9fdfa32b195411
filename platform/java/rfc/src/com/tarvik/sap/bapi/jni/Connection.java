package com.tarvik.sap.bapi.jni;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * An RFC client connection.
 *
 * <p>The native record is made by the first {@link #open(String)} and freed by
 * {@link #close()}, {@link #abort(String)} or {@link #drop()}. A connection the RFC library
 * reports as lost (return code 3 or 6) has no handle until it is opened again; calls on it fail
 * with return code 1. Native calls for one connection are serialised on this object's monitor.
 */
public final class Connection implements AutoCloseable {
    static {
        NativeLibrary.load();
    }

    private long record;
    private String codePage = RfcText.DEFAULT_CODE_PAGE;
    // The function called last with its name's bytes, since a connection mostly calls the same
    // few in turn. Immutable, so a thread that reads it sees both parts.
    private TerminatedName lastFunction = new TerminatedName("", RfcText.terminated(""));

    private record TerminatedName(String text, byte[] bytes) {
    }

    /** A connection that is not open yet. */
    public Connection() {
    }

    /**
     * Opens the connection with a connect string; returns the RFC handle. Without a
     * {@code CODEPAGE} item the connection tells the partner {@link RfcText#DEFAULT_CODE_PAGE}.
     */
    public int open(String connectString) throws JRfcJniException {
        if (record == 0) {
            record = initialize();
        }
        String named = connectString == null ? null : namedCodePage(connectString);
        String told = named != null || connectString == null ? connectString
                : connectString + " CODEPAGE=" + RfcText.DEFAULT_CODE_PAGE;
        int handle = open(record, RfcText.terminated(told));
        codePage = named != null ? named : RfcText.DEFAULT_CODE_PAGE;
        return handle;
    }

    /**
     * The code page of this connection's CHAR values: its connect string's {@code CODEPAGE},
     * the last {@link #setCodePage}, or {@link RfcText#DEFAULT_CODE_PAGE}. Parameter lists and
     * tables sent or received on it are written and read in it.
     */
    public String codePage() {
        return codePage;
    }

    private static String namedCodePage(String connectString) {
        String named = null;
        for (String item : connectString.trim().split(" +")) {
            if (item.startsWith("CODEPAGE=")) {
                named = item.substring("CODEPAGE=".length());
            }
        }
        return named;
    }

    /**
     * Opens the connection with a connect string given as bytes ending in a zero byte, so that
     * a caller whose connect string holds a secret can wipe it afterwards.
     */
    public int open(byte[] connectString) throws JRfcJniException {
        if (record == 0) {
            record = initialize();
        }
        return open(record, connectString);
    }

    /** Calls a function module and waits for its results, which land in {@code importing}. */
    public int callReceive(String function, RfcParameter exporting, RfcParameter importing,
            RfcTableParameter tables) throws JRfcJniException {
        long connection = openRecord();
        // Taken before the lists' handles, which would clear them in a crossing of their own.
        long clears = importing == null ? 0 : importing.takePendingClears();
        return clears == 0
                ? callReceive(connection, functionName(function), handle(exporting),
                        handle(importing), handle(tables))
                : callReceiveClearing(connection, functionName(function), handle(exporting),
                        handle(importing), clears, handle(tables));
    }

    /**
     * A function module's interface in the form the bridge passes it (see
     * {@code FunctionInterface.fromBridge}), asked of the server, which declares it.
     */
    public record InterfaceForm(int[] numbers, byte[] names) {
    }

    /** Asks the server for the interface of {@code function}. */
    public InterfaceForm lookUpInterface(String function) throws JRfcJniException {
        byte[][] names = new byte[1][];
        int[] numbers = getInterface(openRecord(), RfcText.terminated(function), names);
        return new InterfaceForm(numbers, names[0]);
    }

    /** Sends a call; {@link #receive} takes its results. */
    public void call(String function, RfcParameter exporting, RfcTableParameter tables)
            throws JRfcJniException {
        call(openRecord(), functionName(function), handle(exporting), handle(tables));
    }

    /** Receives the results of the call sent last. */
    public int receive(RfcParameter importing, RfcTableParameter tables) throws JRfcJniException {
        return receive(openRecord(), handle(importing), handle(tables));
    }

    /** A new transaction ID for {@link #indirectCall}. */
    public String createTransactionId() throws JRfcJniException {
        return RfcText.text(createTransID(openRecord()));
    }

    /**
     * Makes {@code transactionId} (1 to 24 printable characters, one the application kept) the
     * ID of the next {@link #indirectCall} and {@link #confirmTransactionId}.
     */
    public void useTransactionId(String transactionId) throws JRfcJniException {
        setTransID(openRecord(), transactionIdBytes(transactionId));
    }

    private static byte[] transactionIdBytes(String transactionId) {
        if (transactionId == null || transactionId.isEmpty() || transactionId.length() > 24
                || !transactionId.chars().allMatch(c -> c > ' ' && c < 127)) {
            throw new IllegalArgumentException(
                    "a transaction ID has 1 to 24 printable characters without blanks");
        }
        return transactionId.getBytes(StandardCharsets.US_ASCII);
    }

    private static byte[][] transactionIdBytes(List<String> transactionIds) {
        byte[][] ids = new byte[transactionIds.size()][];
        for (int i = 0; i < ids.length; i++) {
            ids[i] = transactionIdBytes(transactionIds.get(i));
        }
        return ids;
    }

    /**
     * Sends a unit: the calls of {@code functions}, each with its lists (null for none), which
     * the server runs in order under the transaction ID made or used last, all committed or
     * none; in {@code queue} (null for none) at place {@code sequence}. Confirm it then with
     * {@link #confirmTransactionId}. A failed call is named at the front of the exception's
     * message ("call 2 of the unit: ..."); a server that does not take units fails with the key
     * {@code RFC_NOT_SUPPORTED} before anything is sent.
     */
    public void sendUnit(String queue, long sequence, String[] functions,
            RfcParameter[] exporting, RfcTableParameter[] tables) throws JRfcJniException {
        byte[][] names = new byte[functions.length][];
        long[] exportingLists = new long[functions.length];
        long[] tableLists = new long[functions.length];
        for (int i = 0; i < functions.length; i++) {
            names[i] = RfcText.terminated(functions[i]);
            exportingLists[i] = handle(exporting[i]);
            tableLists[i] = handle(tables[i]);
        }
        sendUnit(openRecord(), queue == null ? null : RfcText.terminated(queue), sequence, names,
                exportingLists, tableLists);
    }

    /** Calls a function module transactionally under the transaction ID made last. */
    public void indirectCall(String function, RfcParameter exporting, RfcTableParameter tables)
            throws JRfcJniException {
        indirectCall(openRecord(), functionName(function), handle(exporting),
                handle(tables));
    }

    /** Completes the transactional call made last. */
    public void confirmTransactionId() throws JRfcJniException {
        confirmTransID(openRecord());
    }

    /**
     * Calls function modules transactionally in one round trip, call i being
     * {@code functions.get(i)} with its lists (null for none) under {@code transactionIds.get(i)}
     * (as {@link #useTransactionId} takes one); 1 to 64 calls. Element i of the result is null
     * when call i was committed (or was before, under its ID), otherwise the exception
     * {@link #indirectCall} would have thrown for it. A connection that fails meanwhile throws
     * for the whole call: the calls' outcomes are unknown then, and sending them again under
     * the same IDs runs each at most once.
     */
    public List<JRfcJniException> indirectCalls(List<String> transactionIds,
            List<String> functions, RfcParameter[] exporting, RfcTableParameter[] tables)
            throws JRfcJniException {
        int count = functions.size();
        if (transactionIds.size() != count || exporting.length != count
                || tables.length != count) {
            throw new IllegalArgumentException(
                    "as many transaction IDs, functions, exporting and table lists");
        }
        byte[][] names = new byte[count][];
        long[] exportingLists = new long[count];
        long[] tableLists = new long[count];
        for (int i = 0; i < count; i++) {
            names[i] = RfcText.terminated(functions.get(i));
            exportingLists[i] = handle(exporting[i]);
            tableLists[i] = handle(tables[i]);
        }
        return Collections.unmodifiableList(Arrays.asList(indirectCalls(openRecord(),
                transactionIdBytes(transactionIds), names, exportingLists, tableLists)));
    }

    /** Completes the transactional calls of these IDs (1 to 64) in one round trip. */
    public void confirmTransactionIds(List<String> transactionIds) throws JRfcJniException {
        confirmTransIDs(openRecord(), transactionIdBytes(transactionIds));
    }

    /** Whether a request has arrived: 0 yes, 7 not yet. */
    public int listen() throws JRfcJniException {
        return listen(openRecord());
    }

    /** Changes the code page the partner is told and {@link #codePage()}. */
    public void setCodePage(String newCodePage) throws JRfcJniException {
        setCodePage(openRecord(), RfcText.terminated(newCodePage));
        codePage = newCodePage;
    }

    public void setTraceLevel(int level) {
        setRFCTraceLevel(openRecord(), level);
    }

    public void transactionStart() throws JRfcJniException {
        txStart(openRecord());
    }

    public void transactionCommit() throws JRfcJniException {
        txCommit(openRecord());
    }

    public void transactionPrepare() throws JRfcJniException {
        txPrepare(openRecord());
    }

    public void transactionAbort() throws JRfcJniException {
        txAbort(openRecord());
    }

    /**
     * The RFC library's last error message; empty while the connection has no handle (never
     * opened, or lost), since such a connection has no error of its own.
     */
    public String lastErrorMessage() throws JRfcJniException {
        return record == 0 ? "" : RfcText.text(getLastRfcException(record));
    }

    /** Closes the connection and frees the record. */
    @Override
    public void close() {
        if (record != 0) {
            close(record);
            record = 0;
        }
    }

    /** Aborts the connection with a text for the partner and frees the record. */
    public void abort(String text) {
        if (record != 0) {
            abort(record, RfcText.terminated(text));
            record = 0;
        }
    }

    /** Frees the record without telling the RFC library, for a connection it already dropped. */
    public void drop() {
        if (record != 0) {
            drop(record);
            record = 0;
        }
    }

    private long openRecord() {
        if (record == 0) {
            throw new IllegalStateException("the connection has not been opened");
        }
        return record;
    }

    private byte[] functionName(String function) {
        TerminatedName last = lastFunction;
        if (last.text().equals(function)) {
            return last.bytes();
        }
        byte[] bytes = RfcText.terminated(function);
        if (function != null) {
            lastFunction = new TerminatedName(function, bytes);
        }
        return bytes;
    }

    private static long handle(RfcParameter parameters) {
        return parameters == null ? 0 : parameters.handle();
    }

    private static long handle(RfcTableParameter tables) {
        return tables == null ? 0 : tables.handle();
    }

    // The natives. connection: the record from initialize; lists: addresses, or 0 for none.
    // Those that call the library are synchronized: its calls for one connection are serialised
    // on the monitor, which Java code locks without a crossing of its own.

    native long initialize() throws JRfcJniException;

    synchronized native int open(long connection, byte[] connectString) throws JRfcJniException;

    synchronized native void close(long connection);

    native void drop(long connection);

    synchronized native void abort(long connection, byte[] text);

    synchronized native void call(long connection, byte[] function, long exporting, long tables)
            throws JRfcJniException;

    synchronized native int callReceive(long connection, byte[] function, long exporting,
            long importing, long tables) throws JRfcJniException;

    // importingClears: the entries of importing whose values are cleared before the call, bit i
    // for entry i.
    synchronized native int callReceiveClearing(long connection, byte[] function, long exporting,
            long importing, long importingClears, long tables) throws JRfcJniException;

    synchronized native int receive(long connection, long importing, long tables)
            throws JRfcJniException;

    synchronized native int[] getInterface(long connection, byte[] function, byte[][] names)
            throws JRfcJniException;

    synchronized native void indirectCall(long connection, byte[] function, long exporting,
            long tables) throws JRfcJniException;

    synchronized native JRfcJniException[] indirectCalls(long connection,
            byte[][] transactionIds, byte[][] functions, long[] exporting, long[] tables)
            throws JRfcJniException;

    synchronized native void confirmTransIDs(long connection, byte[][] transactionIds)
            throws JRfcJniException;

    synchronized native void sendUnit(long connection, byte[] queue, long sequence,
            byte[][] functions, long[] exporting, long[] tables) throws JRfcJniException;

    synchronized native byte[] createTransID(long connection) throws JRfcJniException;

    synchronized native void confirmTransID(long connection) throws JRfcJniException;

    synchronized native void setTransID(long connection, byte[] transactionId)
            throws JRfcJniException;

    synchronized native int listen(long connection) throws JRfcJniException;

    synchronized native void setCodePage(long connection, byte[] codePage) throws JRfcJniException;

    synchronized native void setRFCTraceLevel(long connection, int level);

    synchronized native void txStart(long connection) throws JRfcJniException;

    synchronized native void txCommit(long connection) throws JRfcJniException;

    synchronized native void txPrepare(long connection) throws JRfcJniException;

    synchronized native void txAbort(long connection) throws JRfcJniException;

    native byte[] getLastRfcException(long connection) throws JRfcJniException;
}
