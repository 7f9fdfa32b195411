package com.tarvik.sap.bapi.rfcserver;

import java.io.BufferedReader;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.HashSet;
import java.util.Set;
import java.util.zip.CRC32;

/**
 * The server's own durable {@link TransactionStore}: a file of records, one a line,
 * {@code C <id> <crc>} when a transaction is committed and {@code F <id> <crc>} when it is
 * confirmed, each forced to disk before the call returns. The CRC-32 (hexadecimal) covers the
 * letter and the ID, so a record torn by a crash is recognised and ignored when the file is
 * read again. Transaction IDs are printable characters without blanks.
 *
 * <p>A confirmed ID is forgotten. Once the file holds more than {@link #COMPACTION_FLOOR}
 * records beyond twice the unconfirmed IDs, it is compacted while the server runs: the
 * unconfirmed IDs are written to {@code <file>.compacting}, which is forced to disk, renamed
 * over the file, and the directory is forced too. A crash at any point leaves either the old
 * file or the new one, both complete; a leftover {@code .compacting} file is removed on open.
 * The file, the memory and the time to open therefore follow the unconfirmed IDs only.
 */
public final class FileTransactionStore implements TransactionStore {
    /** Records a file may hold besides those of unconfirmed IDs before it is compacted. */
    public static final int COMPACTION_FLOOR = 256;

    private final Path path;
    private final Path compacting;
    private final Set<String> committed = new HashSet<>();
    private FileChannel file;
    private long records;

    /** Opens (or makes) the store at {@code path}, reads what it holds and compacts it. */
    public FileTransactionStore(Path path) throws IOException {
        this.path = path.toAbsolutePath();
        this.compacting = this.path.resolveSibling(this.path.getFileName() + ".compacting");
        // A compaction cut short left the old file whole: its copy is of no use.
        Files.deleteIfExists(compacting);
        if (Files.exists(this.path)) {
            try (BufferedReader lines = Files.newBufferedReader(this.path,
                    StandardCharsets.ISO_8859_1)) {
                for (String line; (line = lines.readLine()) != null;) {
                    apply(line);
                }
            }
        }
        // Also ends a torn last record, which the rewritten file leaves out.
        compact();
    }

    @Override
    public synchronized boolean isCommitted(String transactionId) {
        return committed.contains(transactionId);
    }

    @Override
    public synchronized void committed(String transactionId) throws IOException {
        append(record('C', transactionId));
        committed.add(transactionId);
    }

    @Override
    public synchronized void confirmed(String transactionId) throws IOException {
        if (committed.remove(transactionId)) {
            append(record('F', transactionId));
            if (records - 2L * committed.size() > COMPACTION_FLOOR) {
                compact();
            }
        }
    }

    @Override
    public synchronized void close() throws IOException {
        file.close();
    }

    private void apply(String line) {
        String[] parts = line.split(" ");
        if (parts.length != 3 || parts[0].length() != 1
                || !checksum(parts[0].charAt(0), parts[1]).equals(parts[2])) {
            return;
        }
        if (parts[0].equals("C")) {
            committed.add(parts[1]);
        } else if (parts[0].equals("F")) {
            committed.remove(parts[1]);
        }
    }

    /** Replaces the file by one with a record for each unconfirmed ID, safely against crashes. */
    private void compact() throws IOException {
        StringBuilder text = new StringBuilder();
        for (String transactionId : committed) {
            text.append(record('C', transactionId));
        }
        // The new file's channel stays open across the rename and takes the later records.
        FileChannel copy = FileChannel.open(compacting, StandardOpenOption.CREATE,
                StandardOpenOption.WRITE, StandardOpenOption.TRUNCATE_EXISTING);
        try {
            write(copy, text.toString());
            Files.move(compacting, path, StandardCopyOption.ATOMIC_MOVE,
                    StandardCopyOption.REPLACE_EXISTING);
        } catch (IOException | RuntimeException e) {
            copy.close();
            throw e;
        }
        FileChannel replaced = file;
        file = copy;
        records = committed.size();
        try {
            forceDirectory();
        } finally {
            if (replaced != null) {
                replaced.close();
            }
        }
    }

    // Makes the rename durable: the directory entry now names the new file.
    private void forceDirectory() throws IOException {
        try (FileChannel directory = FileChannel.open(path.getParent(), StandardOpenOption.READ)) {
            directory.force(true);
        }
    }

    private static String record(char kind, String transactionId) {
        if (transactionId.isEmpty() || !transactionId.chars().allMatch(c -> c > ' ' && c < 127)) {
            throw new IllegalArgumentException("a transaction ID of printable characters");
        }
        return kind + " " + transactionId + " " + checksum(kind, transactionId) + "\n";
    }

    private static String checksum(char kind, String transactionId) {
        CRC32 crc = new CRC32();
        crc.update((kind + " " + transactionId).getBytes(StandardCharsets.ISO_8859_1));
        return Long.toHexString(crc.getValue());
    }

    private void append(String text) throws IOException {
        write(file, text);
        records++;
    }

    private static void write(FileChannel channel, String text) throws IOException {
        ByteBuffer bytes = ByteBuffer.wrap(text.getBytes(StandardCharsets.ISO_8859_1));
        while (bytes.hasRemaining()) {
            channel.write(bytes);
        }
        channel.force(false);
    }
}
