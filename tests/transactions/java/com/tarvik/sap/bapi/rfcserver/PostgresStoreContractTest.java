package com.tarvik.sap.bapi.rfcserver;

import org.junit.jupiter.api.BeforeEach;

/** The shared PostgreSQL store passes the contract, on the test run's own PostgreSQL. */
class PostgresStoreContractTest extends TransactionStoreContract {
    PostgresStoreContractTest() {
        super(true, true);
    }

    private String url;

    @BeforeEach
    void newSchema() throws Exception {
        url = PostgresFixture.newSchema();
    }

    @Override
    TransactionStore open() throws Exception {
        return JdbcTransactionStore.postgres(url, PostgresFixture.logon());
    }

    /** The server is killed right after the record's commit, which it keeps. */
    @Override
    Reopened crashWhileRecording(TransactionStore store, String torn) throws Exception {
        store.committed(torn);
        PostgresFixture.crash();
        store.close();
        return new Reopened(open(), true);
    }
}
