package com.tarvik.sap.bapi.rfcserver;

import java.nio.channels.FileChannel;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import org.junit.jupiter.api.io.TempDir;

/** The server's default store, a file of records, passes the contract. */
class FileStoreContractTest extends TransactionStoreContract {
    FileStoreContractTest() {
        super(false, false);
    }

    @TempDir
    Path directory;

    private Path file() {
        return directory.resolve("transactions.log");
    }

    @Override
    TransactionStore open() throws Exception {
        return new FileTransactionStore(file());
    }

    @Override
    Reopened crashWhileRecording(TransactionStore store, String torn) throws Exception {
        store.committed(torn);
        store.close();
        // The crash came while the last record's line was half written.
        try (FileChannel file = FileChannel.open(file(), StandardOpenOption.WRITE)) {
            file.truncate(file.size() - 5);
        }
        return new Reopened(open(), false);
    }
}
