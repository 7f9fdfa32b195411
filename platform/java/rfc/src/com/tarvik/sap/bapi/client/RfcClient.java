package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import java.lang.System.Logger.Level;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * An open RFC connection to one destination, calling function modules by name:
 *
 * <pre>{@code
 * try (RfcClient client = RfcClient.open(RfcDestination.loopback("ECHO", port));
 *      FunctionCall echo = client.function("ECHO")) {
 *     echo.set("CHAR", "hello").call();      // checked against ECHO's interface
 *     String text = (String) echo.get("CHAR");
 * }
 * }</pre>
 *
 * <p>A client belongs to one thread at a time; {@link RfcClientPool} hands each thread its own.
 * When the connection is lost every call fails with {@link RfcConnectionLostException}, the
 * first one with the library's report, every later one at once without reaching the library.
 *
 * <p>Logged through {@code System.Logger} {@code com.tarvik.sap.bapi.client.RfcClient}:
 * connections opened (INFO), lost (WARNING) and closed (DEBUG), addresses that did not answer
 * (WARNING), and calls slower than the destination's threshold (WARNING).
 */
public final class RfcClient implements AutoCloseable {
    static final System.Logger LOG = System.getLogger(RfcClient.class.getName());

    // A module name no server installs: the layer answers it itself, which shows the
    // connection still carries calls without running anything on the server.
    private static final String CONNECTION_CHECK = "%%CONNECTION_CHECK";

    private final RfcDestination destination;
    private final Connection connection;
    private RfcDestination.Address address;
    private JRfcJniException loss;
    private boolean closed;
    private volatile long lastUsed = System.nanoTime();

    private RfcClient(RfcDestination destination) {
        this.destination = destination;
        this.connection = new Connection();
    }

    /** Opens a connection to the first of the destination's addresses that answers. */
    public static RfcClient open(RfcDestination destination) throws JRfcJniException {
        return open(destination, destination.addresses());
    }

    /** Opens a connection to the first of {@code candidates} that answers. */
    static RfcClient open(RfcDestination destination, List<RfcDestination.Address> candidates)
            throws JRfcJniException {
        RfcClient client = new RfcClient(destination);
        try {
            client.connect(candidates);
        } catch (JRfcJniException | RuntimeException e) {
            client.close();
            throw e;
        }
        return client;
    }

    public RfcDestination destination() {
        return destination;
    }

    /** True once the connection is lost; the client is then of no further use. */
    public boolean isLost() {
        return loss != null;
    }

    /** A call of the function module {@code name}, with room for 32 parameters each way. */
    public FunctionCall function(String name) throws JRfcJniException {
        return function(name, 32, 8);
    }

    /** A call with room for the given numbers of parameters each way and of tables. */
    public FunctionCall function(String name, int parameters, int tables)
            throws JRfcJniException {
        checkOpen(name);
        return new FunctionCall(this, name, parameters, tables);
    }

    /** The interfaces of the destination's functions, shared by its clients. */
    public FunctionRepository repository() {
        return FunctionRepository.of(destination);
    }

    /** Closes the connection; a lost one is only released. */
    @Override
    public void close() {
        if (!closed) {
            closed = true;
            connection.close();
            if (address != null && loss == null) {
                LOG.log(Level.DEBUG, () -> "closed the connection to " + where());
            }
        }
    }

    /** The underlying connection, for what this class does not offer. */
    public Connection connection() {
        return connection;
    }

    interface Action<T> {
        T run(Connection connection) throws JRfcJniException;
    }

    /**
     * Runs an operation for the function module {@code function} on the connection, turning a
     * loss into RfcConnectionLostException and an ABAP exception into AbapException.
     */
    <T> T run(String function, Action<T> action) throws JRfcJniException {
        checkOpen(function);
        if (loss != null) {
            throw new RfcConnectionLostException(where(), loss, true);
        }
        long start = System.nanoTime();
        try {
            return action.run(connection);
        } catch (JRfcJniException e) {
            throw failureOf(function, e);
        } finally {
            lastUsed = System.nanoTime();
            long millis = TimeUnit.NANOSECONDS.toMillis(lastUsed - start);
            long threshold = TimeUnit.MILLISECONDS.convert(destination.slowCallThreshold());
            if (millis > threshold) {
                LOG.log(Level.WARNING, () -> "the call of " + function + " to " + where()
                        + " took " + millis + " ms (slow call threshold " + threshold + " ms)");
            }
        }
    }

    /**
     * What a failure of a call of {@code function} reaches the caller as: a lost connection is
     * marked lost, an ABAP exception names the destination.
     */
    JRfcJniException failureOf(String function, JRfcJniException e) {
        if (e.isRfcError() && (e.getReturnCode() == 3 || e.getReturnCode() == 6)) {
            loss = e;
            LOG.log(Level.WARNING, () -> "lost the connection to " + where() + " in a call of "
                    + function + ": " + e.getMessage());
            return new RfcConnectionLostException(where(), e, false);
        }
        if (e.isRfcError() && e.getReturnCode() == 2) {
            return RfcAccessDeniedException.abapException(destination, where(), function, e);
        }
        return e;
    }

    /** Nanoseconds since the connection last carried a call (or was opened). */
    long idleNanos() {
        return System.nanoTime() - lastUsed;
    }

    /**
     * Whether the connection still carries calls, found by a round trip that runs nothing on
     * the server; a lost connection is marked lost.
     */
    boolean stillConnected() {
        try {
            run(CONNECTION_CHECK, c -> c.callReceive(CONNECTION_CHECK, null, null, null));
        } catch (RfcConnectionLostException e) {
            return false;
        } catch (JRfcJniException e) {
            // Any answer, a refusal of the unknown module included, proves the connection.
        }
        return true;
    }

    private void connect(List<RfcDestination.Address> candidates) throws JRfcJniException {
        JRfcJniException failure = null;
        for (RfcDestination.Address candidate : candidates) {
            try {
                byte[] connectString = destination.logonConnectString(candidate);
                try {
                    connection.open(connectString);
                } finally {
                    Arrays.fill(connectString, (byte) 0);
                }
                address = candidate;
                if (destination.trace() > 0) {
                    connection.setTraceLevel(destination.trace());
                }
                LOG.log(Level.INFO, () -> "opened a connection to " + where() + " as user "
                        + destination.user() + ", client " + destination.client());
                return;
            } catch (JRfcJniException e) {
                LOG.log(Level.WARNING, () -> "could not open a connection to "
                        + destination.name() + " at " + candidate + ": " + e.getMessage());
                if (failure == null) {
                    failure = e;
                } else {
                    failure.addSuppressed(e);
                }
                connection.drop();
            }
        }
        throw failure;
    }

    private void checkOpen(String function) {
        if (closed) {
            throw new IllegalStateException("cannot call " + function + ": the client of "
                    + destination.name() + " is closed; open a new one with RfcClient.open,"
                    + " or lease one from an RfcClientPool");
        }
    }

    private String where() {
        return destination.name() + " (" + (address != null ? address : "not connected") + ")";
    }
}
