package com.tarvik.sap.bapi.rfcserver;

import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import org.junit.jupiter.api.io.TempDir;

/** The embedded SQLite store passes the contract. */
class SqliteStoreContractTest extends TransactionStoreContract {
    SqliteStoreContractTest() {
        super(true, true);
    }

    @TempDir
    Path directory;

    @Override
    TransactionStore open() throws Exception {
        return JdbcTransactionStore.sqlite(directory.resolve("transactions.db"));
    }

    /**
     * Copies the database and its write-ahead log as they are on disk while the store is open,
     * as a crash leaves them, with the log's last frame (the torn record's commit) cut short.
     */
    @Override
    Reopened crashWhileRecording(TransactionStore store, String torn) throws Exception {
        store.committed(torn);
        Path crashed = Files.createDirectory(directory.resolve("crashed"));
        for (String file : new String[] {"transactions.db", "transactions.db-wal"}) {
            Files.copy(directory.resolve(file), crashed.resolve(file));
        }
        store.close();
        try (FileChannel log = FileChannel.open(crashed.resolve("transactions.db-wal"),
                StandardOpenOption.WRITE)) {
            log.truncate(log.size() - 100);
        }
        return new Reopened(JdbcTransactionStore.sqlite(crashed.resolve("transactions.db")), false);
    }
}
