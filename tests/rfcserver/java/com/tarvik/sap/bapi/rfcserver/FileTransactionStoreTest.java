package com.tarvik.sap.bapi.rfcserver;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.zip.CRC32;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The durable store forgets confirmed IDs, compacts its file and survives torn writes. */
class FileTransactionStoreTest {
    // "C " + a 24-character ID + " " + up to 8 hexadecimal digits + "\n".
    private static final int LONGEST_RECORD = 2 + 24 + 1 + 8 + 1;
    private static final List<String> UNCONFIRMED = List.of("KEPT00000000000000000001",
            "KEPT00000000000000000002", "KEPT00000000000000000003");

    @TempDir
    Path directory;

    private Path file() {
        return directory.resolve("transactions.log");
    }

    private static String id(int number) {
        return String.format("DONE%020d", number);
    }

    private static String record(char kind, String id) {
        CRC32 crc = new CRC32();
        crc.update((kind + " " + id).getBytes(StandardCharsets.ISO_8859_1));
        return kind + " " + id + " " + Long.toHexString(crc.getValue()) + "\n";
    }

    /** The file holds the unconfirmed IDs' records and at most the floor's worth beyond. */
    private void assertBounded() throws IOException {
        long bound = (2L * UNCONFIRMED.size() + FileTransactionStore.COMPACTION_FLOOR + 1)
                * LONGEST_RECORD;
        long size = Files.size(file());
        assertTrue(size <= bound, "the file holds " + size + " bytes, more than " + bound);
    }

    private void assertHoldsExactlyTheUnconfirmed(int confirmed) throws IOException {
        try (FileTransactionStore store = new FileTransactionStore(file())) {
            for (String kept : UNCONFIRMED) {
                assertTrue(store.isCommitted(kept), kept);
            }
            for (int i = 0; i < confirmed; i += 97) {
                assertFalse(store.isCommitted(id(i)), id(i));
            }
        }
        // Opening compacts: only the unconfirmed records are left.
        assertEquals(UNCONFIRMED.size(), Files.readAllLines(file()).size());
    }

    @Test
    void confirmedIdsAreForgottenAndTheFileIsCompactedWhileInUse() throws IOException {
        int confirmed = 2 * FileTransactionStore.COMPACTION_FLOOR + 100;
        try (FileTransactionStore store = new FileTransactionStore(file())) {
            for (String kept : UNCONFIRMED) {
                store.committed(kept);
            }
            for (int i = 0; i < confirmed; i++) {
                store.committed(id(i));
                store.confirmed(id(i));
                assertBounded();
            }
            assertTrue(store.isCommitted(UNCONFIRMED.get(0)));
        }
        assertHoldsExactlyTheUnconfirmed(confirmed);
    }

    @Test
    void aLongFileOfConfirmedIdsOpensToItsUnconfirmedOnes() throws IOException {
        int confirmed = 200_000;
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < confirmed; i++) {
            text.append(record('C', id(i)));
            if (i == confirmed / 2) {
                UNCONFIRMED.forEach(kept -> text.append(record('C', kept)));
            }
            text.append(record('F', id(i)));
        }
        Files.writeString(file(), text, StandardCharsets.ISO_8859_1);
        assertHoldsExactlyTheUnconfirmed(confirmed);
        assertBounded();
    }

    @Test
    void aCrashInTheMiddleOfAWriteOrOfACompactionLosesNothingThatWasDurable() throws IOException {
        Path leftover = directory.resolve("transactions.log.compacting");
        Files.writeString(file(), record('C', UNCONFIRMED.get(0)) + record('C', id(1))
                + record('C', UNCONFIRMED.get(1)) + record('F', id(1))
                + record('C', UNCONFIRMED.get(2)) + "C TORN0000000", StandardCharsets.ISO_8859_1);
        // A compaction cut short: half a copy that must not replace the file.
        Files.writeString(leftover, record('C', "GHOST") + "C HA", StandardCharsets.ISO_8859_1);
        try (FileTransactionStore store = new FileTransactionStore(file())) {
            assertFalse(Files.exists(leftover), "the leftover copy is removed");
            assertFalse(store.isCommitted("GHOST"));
            assertFalse(store.isCommitted("TORN0000000"));
            assertFalse(store.isCommitted(id(1)));
            store.committed(id(2));
        }
        try (FileTransactionStore store = new FileTransactionStore(file())) {
            assertTrue(store.isCommitted(id(2)), "a record after a torn one reads back");
            store.confirmed(id(2));
        }
        assertHoldsExactlyTheUnconfirmed(3);
    }
}
