package com.tarvik.sap.bapi.units;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.concurrent.atomic.AtomicLong;

/**
 * The write-ahead log of an SQLite database whose connections do not force it at their commits
 * ({@code synchronous=NORMAL}), forced by hand: one force puts every commit made before it on
 * disk, so that many commits share one forced write. Threads that force at the same time
 * share one: a thread whose commit a force begun after it covered does not force again. The
 * database keeps the log for as long as a connection to it is open.
 */
public final class WriteAheadLog implements AutoCloseable {
    private final Path file;
    private FileChannel channel; // opened by the first force, guarded by this
    // Commits made so far, counted when they are done; and those a finished force covers.
    private final AtomicLong committed = new AtomicLong();
    private long forced; // guarded by this

    /** The log of the database {@code database}, the file {@code <database>-wal}. */
    public WriteAheadLog(Path database) {
        this.file = database.resolveSibling(database.getFileName() + "-wal");
    }

    public Path file() {
        return file;
    }

    /**
     * Puts every commit made before on disk; the first time also the directory that names
     * the log.
     */
    public void force() throws IOException {
        long mine = committed.incrementAndGet();
        synchronized (this) {
            if (forced >= mine) {
                return;
            }
            // Every commit counted by now was done before this force begins.
            long covered = committed.get();
            forceNow();
            forced = covered;
        }
    }

    private void forceNow() throws IOException {
        if (channel == null) {
            FileChannel opened = FileChannel.open(file, StandardOpenOption.READ);
            try (FileChannel directory = FileChannel.open(file.getParent(),
                    StandardOpenOption.READ)) {
                directory.force(true);
            } catch (IOException e) {
                opened.close();
                throw e;
            }
            channel = opened;
        }
        channel.force(false);
    }

    @Override
    public synchronized void close() throws IOException {
        if (channel != null) {
            channel.close();
            channel = null;
        }
    }
}
