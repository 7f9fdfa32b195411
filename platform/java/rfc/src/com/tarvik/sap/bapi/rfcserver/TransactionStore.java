package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;

/**
 * Where {@link RfcFunctionServer} keeps the IDs of committed transactions, so that a
 * transaction the caller sends again is not executed again. An application that keeps its own
 * work in a database can keep the IDs in the same database and commit both together.
 *
 * <p>Called from several server threads at once.
 */
public interface TransactionStore extends AutoCloseable {
    /** Whether the transaction was committed (and not yet confirmed by the caller). */
    boolean isCommitted(String transactionId) throws IOException;

    /** Records the transaction as committed; durable when this returns. */
    void committed(String transactionId) throws IOException;

    /** The caller confirmed the transaction: it will not be sent again and may be forgotten. */
    void confirmed(String transactionId) throws IOException;

    @Override
    void close() throws IOException;
}
