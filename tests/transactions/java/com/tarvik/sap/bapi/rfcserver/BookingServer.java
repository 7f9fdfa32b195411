package com.tarvik.sap.bapi.rfcserver;

import java.io.IOException;
import java.util.Properties;

/**
 * A server process on a shared PostgreSQL store that serves {@link Bookings#module Z_BOOK},
 * prints "PORT <n>" and runs until its standard input ends or it is killed.
 *
 * <p>Arguments: the JDBC url, the user, the password, the mode and optionally the port (else
 * any free one). Modes: "serve"; "hang" (Z_BOOK waits to be killed after booking);
 * "halt-after-commit" (the process ends at once after its first commit, before it answers).
 */
public final class BookingServer {
    private BookingServer() {
    }

    public static void main(String[] args) throws Exception {
        Properties logon = new Properties();
        logon.setProperty("user", args[1]);
        logon.setProperty("password", args[2]);
        String mode = args[3];
        TransactionStore store = JdbcTransactionStore.postgres(args[0], logon);
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Bookings.module(mode.equals("hang")))
                .threads(2)
                .port(args.length > 4 ? Integer.parseInt(args[4]) : 0)
                .transactionStore(mode.equals("halt-after-commit") ? haltingAfterCommit(store)
                        : store)
                .start()) {
            System.out.println("PORT " + server.port());
            System.out.flush();
            while (System.in.read() >= 0) {
                // Runs until the test closes our input.
            }
        }
    }

    // The store, but the process dies the moment a run has committed: the caller never hears.
    private static TransactionStore haltingAfterCommit(TransactionStore store) {
        return new DelegatingStore(store) {
            @Override
            public Run begin(String transactionId) throws IOException {
                Run run = store.begin(transactionId);
                return run == null ? null : new DelegatingRun(run) {
                    @Override
                    public void commit() throws IOException {
                        run.commit();
                        Runtime.getRuntime().halt(3);
                    }
                };
            }
        };
    }
}
