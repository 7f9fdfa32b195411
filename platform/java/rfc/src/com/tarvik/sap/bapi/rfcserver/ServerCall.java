package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.function.FunctionInterface;
import com.tarvik.sap.bapi.function.FunctionInterface.Parameter;
import com.tarvik.sap.bapi.function.ValueChecks;
import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.RfcParameter;
import com.tarvik.sap.bapi.jni.Table;
import java.sql.Connection;
import java.util.Map;
import java.util.function.Predicate;

/**
 * One call of a function module, as its implementation sees it. Everything here lives only
 * while the implementation runs.
 */
public final class ServerCall {
    private final String function;
    private final FunctionInterface declared;
    private final RfcParameter importing;
    private final RfcParameter exporting;
    private final Map<String, Table> tables;
    private final TransactionStore.Run run;

    ServerCall(String function, FunctionInterface declared, RfcParameter importing,
            RfcParameter exporting, Map<String, Table> tables, TransactionStore.Run run) {
        this.function = function;
        this.declared = declared;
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
     * An importing or changing parameter's value as its Java type (see
     * {@code FunctionCall#get}), for a module that declares its interface.
     */
    public Object get(String name) throws JRfcJniException {
        return ValueChecks.get(importing, declared(name, Parameter::sent, "importing and changing"));
    }

    /**
     * Sets an exporting or changing parameter from its Java type (see {@code FunctionCall#set}),
     * checked against the module's interface.
     */
    public ServerCall set(String name, Object value) throws JRfcJniException {
        ValueChecks.set(exporting, function,
                declared(name, Parameter::received, "exporting and changing"), value);
        return this;
    }

    private Parameter declared(String name, Predicate<Parameter> wanted, String which) {
        if (declared == null) {
            throw new IllegalStateException(function + " declares no interface: read and set its"
                    + " parameters through importing() and exporting()");
        }
        Parameter p = declared.parameter(name);
        if (p == null || !wanted.test(p)) {
            throw new IllegalArgumentException(function + ": parameter " + name
                    + ": not in the interface; its " + which + " parameters are "
                    + declared.names(wanted));
        }
        return p;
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
