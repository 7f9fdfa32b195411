package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.units.SqliteOutbox;
import java.io.IOException;
import java.nio.file.Path;

/** Opens the outbox its argument names and prints what happened: another process's try. */
public final class OutboxOpener {
    private OutboxOpener() {
    }

    public static void main(String[] args) throws Exception {
        try (SqliteOutbox outbox = SqliteOutbox.open(Path.of(args[0]))) {
            System.out.println("opened, " + outbox.pending().size() + " units pending");
        } catch (IOException e) {
            System.out.println(e.getMessage());
        }
    }
}
