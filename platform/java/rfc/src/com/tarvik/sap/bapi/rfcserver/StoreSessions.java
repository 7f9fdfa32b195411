package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.sql.Connection;
import java.sql.SQLException;

/** Database transactions of a {@link JdbcTransactionStore}, each used by one thread. */
interface StoreSessions extends AutoCloseable {
    /** A new transaction; waits at most {@link JdbcTransactionStore#LOCK_WAIT} for its turn. */
    Session open() throws IOException;

    /**
     * Runs {@code statement} with the one parameter {@code id} in a transaction that need not
     * reach the disk: it may run after this returns, but before any transaction opened later,
     * and a crash may undo it.
     */
    void runLater(String statement, String id) throws SQLException, IOException;

    @Override
    void close();

    /** One database transaction. */
    interface Session {
        Connection connection();

        /** Commits; returns once the commit is on disk. */
        void commit() throws SQLException, IOException;

        /** Commits; the commit is on disk once the answer's wait returns. */
        TransactionStore.PendingCommit commitWithoutWaiting() throws SQLException, IOException;

        void rollback() throws SQLException;

        /** Ends the transaction after a failure: its work is undone. */
        void abandon();
    }
}
