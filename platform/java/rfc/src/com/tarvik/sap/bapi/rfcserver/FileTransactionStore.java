package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.HashSet;
import java.util.Set;
import java.util.zip.CRC32;

/**
 * The server's own durable {@link TransactionStore}: an append-only file of records, one a line,
 * {@code C <id> <crc>} when a transaction is committed and {@code F <id> <crc>} when it is
 * confirmed, each forced to disk before the call returns. The CRC-32 (hexadecimal) covers the
 * letter and the ID, so a record torn by a crash is recognised and ignored when the file is
 * read again. Transaction IDs are printable characters without blanks.
 */
public final class FileTransactionStore implements TransactionStore {
    private final FileChannel file;
    private final Set<String> committed = new HashSet<>();

    /** Opens (or makes) the store at {@code path} and reads what it holds. */
    public FileTransactionStore(Path path) throws IOException {
        if (Files.exists(path)) {
            for (String line : Files.readAllLines(path, StandardCharsets.ISO_8859_1)) {
                apply(line);
            }
        }
        file = FileChannel.open(path, StandardOpenOption.CREATE, StandardOpenOption.WRITE,
                StandardOpenOption.APPEND);
        // A torn last record has no newline: start on a line of our own.
        if (file.size() > 0) {
            append("\n");
        }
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
        ByteBuffer bytes = ByteBuffer.wrap(text.getBytes(StandardCharsets.ISO_8859_1));
        while (bytes.hasRemaining()) {
            file.write(bytes);
        }
        file.force(false);
    }
}
