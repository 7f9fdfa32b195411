package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.sql.Connection;

/**
 * Where {@link RfcFunctionServer} keeps the IDs of committed transactions, so that a
 * transaction the caller sends again is not executed again. An application that keeps its own
 * work in a database can keep the IDs in the same database and commit both together; the
 * database stores ({@link JdbcTransactionStore}) do this for modules through
 * {@link ServerCall#transaction()}.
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

    /**
     * Starts a run of the transaction, on the server thread that will run it and then call
     * {@link Run#commit()} or {@link Run#rollback()}. Returns null when the transaction was
     * committed before. A store shared by several processes makes a second run of the same ID
     * wait here until the first one ends.
     *
     * <p>The default asks {@link #isCommitted} and records the commit with {@link #committed}.
     */
    default Run begin(String transactionId) throws IOException {
        if (isCommitted(transactionId)) {
            return null;
        }
        return new Run() {
            @Override
            public Connection connection() {
                throw new UnsupportedOperationException("the transaction store "
                        + TransactionStore.this.getClass().getSimpleName()
                        + " keeps no database; use a JdbcTransactionStore for work that commits"
                        + " with the transaction ID");
            }

            @Override
            public void commit() throws IOException {
                committed(transactionId);
            }

            @Override
            public void rollback() {
            }
        };
    }

    /** One run of a transaction, used by one server thread. */
    interface Run {
        /**
         * The database transaction the ID is recorded in: what the module writes through it
         * commits or rolls back together with the ID. The server commits and closes it.
         *
         * @throws UnsupportedOperationException when the store keeps no database
         */
        Connection connection();

        /** Records the transaction as committed, with the work done through the connection. */
        void commit() throws IOException;

        /** Undoes the run: the ID stays free and the work through the connection is gone. */
        void rollback() throws IOException;

        /**
         * Records the transaction as committed, as {@link #commit()} does, but may return
         * before the record is on disk: it is there once the answer's
         * {@link PendingCommit#awaitDisk()} returns, so that a thread that commits several
         * transactions waits for the disk once. The default commits and waits at once.
         */
        default PendingCommit commitWithoutWaiting() throws IOException {
            commit();
            return PendingCommit.ON_DISK;
        }
    }

    /** A commit that is made and reaches the disk by the time {@link #awaitDisk()} returns. */
    interface PendingCommit {
        /** A commit that was on disk when it was made. */
        PendingCommit ON_DISK = () -> {
        };

        /**
         * Returns once the commit is on disk; throws when it did not get there, and then it may
         * be lost in a crash or undone.
         */
        void awaitDisk() throws IOException;
    }

    @Override
    void close() throws IOException;
}
