package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.sql.Connection;

/** A store that does what the one it wraps does, but for what a test changes. */
class DelegatingStore implements TransactionStore {
    final TransactionStore store;

    DelegatingStore(TransactionStore store) {
        this.store = store;
    }

    @Override
    public boolean isCommitted(String transactionId) throws IOException {
        return store.isCommitted(transactionId);
    }

    @Override
    public void committed(String transactionId) throws IOException {
        store.committed(transactionId);
    }

    @Override
    public void confirmed(String transactionId) throws IOException {
        store.confirmed(transactionId);
    }

    @Override
    public Run begin(String transactionId) throws IOException {
        return store.begin(transactionId);
    }

    @Override
    public void close() throws IOException {
        store.close();
    }

    /**
     * A run that does what the one it wraps does, but for what a test changes; a commit without
     * waiting is the interface's own, through {@link #commit()}.
     */
    static class DelegatingRun implements Run {
        final Run run;

        DelegatingRun(Run run) {
            this.run = run;
        }

        @Override
        public Connection connection() {
            return run.connection();
        }

        @Override
        public void commit() throws IOException {
            run.commit();
        }

        @Override
        public void rollback() throws IOException {
            run.rollback();
        }
    }
}
