package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.Connection;
import com.tarvik.sap.bapi.jni.JRfcJniException;

/**
 * An open RFC connection to one destination, calling function modules by name:
 *
 * <pre>{@code
 * try (RfcClient client = RfcClient.open(RfcDestination.loopback("ECHO", port));
 *      FunctionCall echo = client.function("ECHO")) {
 *     echo.setChar("CHAR", 10, "hello").expectChar("CHAR", 10).call();
 *     String text = echo.getText("CHAR");
 * }
 * }</pre>
 *
 * <p>A client belongs to one thread at a time; {@link RfcClientPool} hands each thread its own.
 * When the connection is lost every call fails with {@link RfcConnectionLostException}, the
 * first one with the library's report, every later one at once without reaching the library.
 */
public final class RfcClient implements AutoCloseable {
    private final RfcDestination destination;
    private final Connection connection;
    private JRfcJniException loss;

    private RfcClient(RfcDestination destination) {
        this.destination = destination;
        this.connection = new Connection();
    }

    /** Opens a connection to the destination. */
    public static RfcClient open(RfcDestination destination) throws JRfcJniException {
        RfcClient client = new RfcClient(destination);
        try {
            client.connection.open(destination.connectString());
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
        return new FunctionCall(this, name, 32, 8);
    }

    /** A call with room for the given numbers of parameters each way and of tables. */
    public FunctionCall function(String name, int parameters, int tables)
            throws JRfcJniException {
        return new FunctionCall(this, name, parameters, tables);
    }

    /** Closes the connection; a lost one is only released. */
    @Override
    public void close() {
        connection.close();
    }

    /** The underlying connection, for what this class does not offer. */
    public Connection connection() {
        return connection;
    }

    interface Action<T> {
        T run(Connection connection) throws JRfcJniException;
    }

    /** Runs an operation on the connection, turning a loss into RfcConnectionLostException. */
    <T> T run(Action<T> action) throws JRfcJniException {
        if (loss != null) {
            throw new RfcConnectionLostException(destination, loss, true);
        }
        try {
            return action.run(connection);
        } catch (JRfcJniException e) {
            if (e.isRfcError() && (e.getReturnCode() == 3 || e.getReturnCode() == 6)) {
                loss = e;
                throw new RfcConnectionLostException(destination, e, false);
            }
            if (e.isRfcError() && e.getReturnCode() == 2) {
                throw new AbapException(e);
            }
            throw e;
        }
    }
}
