package com.tarvik.sap.bapi.rfcserver;

import java.util.Properties;

/**
 * A server process on a shared PostgreSQL store that serves {@link Bookings#module Z_BOOK},
 * prints "PORT <n>" and runs until its standard input ends or it is killed.
 *
 * <p>Arguments: the JDBC url, the user, the password, and "hang" (Z_BOOK waits to be killed
 * after booking) or "serve".
 */
public final class BookingServer {
    private BookingServer() {
    }

    public static void main(String[] args) throws Exception {
        Properties logon = new Properties();
        logon.setProperty("user", args[1]);
        logon.setProperty("password", args[2]);
        try (RfcFunctionServer server = RfcFunctionServer.builder()
                .module(Bookings.module(args[3].equals("hang")))
                .threads(2)
                .transactionStore(JdbcTransactionStore.postgres(args[0], logon))
                .start()) {
            System.out.println("PORT " + server.port());
            System.out.flush();
            while (System.in.read() >= 0) {
                // Runs until the test closes our input.
            }
        }
    }
}
