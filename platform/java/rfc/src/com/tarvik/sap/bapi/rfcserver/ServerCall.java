package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.Table;
import java.sql.Connection;
import java.util.Map;

/**
 * One call of a function module, as its implementation sees it. Everything here lives only
 * while the implementation runs.
 */
public final class ServerCall {
    private final String function;
    private final RfcParameter importing;
    private final RfcParameter exporting;
    private final Map<String, Table> tables;
    private final TransactionStore.Run run;

    ServerCall(String function, RfcParameter importing, RfcParameter exporting,
            Map<String, Table> tables, TransactionStore.Run run) {
        this.function = function;
        this.importing = importing;
        this.exporting = exporting;
        this.tables = tables;
        this.run = run;
    }

    /** The called module's name. */
    public String function() {
        return function;
    }

    /** The parameters the caller sent, read by name. */
    public RfcParameter importing() {
        return importing;
    }

    /** The results to send back, set by name. */
    public RfcParameter exporting() {
        return exporting;
    }

    /** The table parameter {@code name} as the caller sent it; changes travel back. */
    public Table table(String name) {
        Table table = tables.get(name);
        if (table == null) {
            throw new IllegalArgumentException("no table parameter " + name + " in " + function);
        }
        return table;
    }

    /**
     * The database transaction of this transactional call, in which the server records its
     * transaction ID: what the module writes through it commits together with the ID when the
     * module returns, and rolls back when it throws. A transaction sent again after a crash
     * then finds either both or neither, so its work is done exactly once. The server ends
     * the transaction; commit, rollback and close are refused.
     *
     * @throws IllegalStateException when the call is not transactional
     * @throws UnsupportedOperationException when the server's transaction store keeps no
     *     database (see {@link JdbcTransactionStore})
     */
    public Connection transaction() {
        if (run == null) {
            throw new IllegalStateException(function + " was not called transactionally: only"
                    + " a transactional call has a database transaction");
        }
        return run.connection();
    }
}
