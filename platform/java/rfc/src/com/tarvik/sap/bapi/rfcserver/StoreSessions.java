package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.sql.Connection;
import java.sql.SQLException;

/** Database transactions of a {@link JdbcTransactionStore}, each used by one thread. */
interface StoreSessions extends AutoCloseable {
    /** A new transaction; waits at most {@link JdbcTransactionStore#LOCK_WAIT} for its turn. */
    Session open() throws IOException;

    @Override
    void close();

    /** One database transaction. */
    interface Session {
        Connection connection();

        /**
         * Commits. When {@code durable} it returns once the commit is on disk; else the commit
         * may reach the disk later, and a crash before may undo it.
         */
        void commit(boolean durable) throws SQLException, IOException;

        void rollback() throws SQLException;

        /** Ends the transaction after a failure: its work is undone. */
        void abandon();
    }
}
