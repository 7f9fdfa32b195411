package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.RfcType;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.List;

/** The table bookings and Z_BOOK, the module that books into it through its transaction. */
final class Bookings {
    private Bookings() {
    }

    /** A new schema in the test run's PostgreSQL with an empty bookings table: its URL. */
    static String newPostgresSchema() throws Exception {
        String url = PostgresFixture.newSchema();
        try (Connection connection = DriverManager.getConnection(url, PostgresFixture.logon())) {
            createTable(connection);
        }
        return url;
    }

    static void createTable(Connection connection) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            statement.execute("CREATE TABLE bookings (text VARCHAR(20))");
        }
    }

    /** Every booking's text. */
    static List<String> read(Connection connection) throws SQLException {
        List<String> texts = new ArrayList<>();
        try (Statement statement = connection.createStatement();
                ResultSet rows = statement.executeQuery("SELECT text FROM bookings")) {
            while (rows.next()) {
                texts.add(rows.getString(1));
            }
        }
        return texts;
    }

    /**
     * Z_BOOK: books TEXT through the call's transaction, then raises REFUSED when TEXT starts
     * with FAIL.
     * With {@code hang} it prints "BOOKED <text>" after booking and waits to be killed, the
     * booking uncommitted.
     */
    static FunctionModule module(boolean hang) {
        return FunctionModule.named("Z_BOOK").importing("TEXT", RfcType.CHAR, 20)
                .implementation(call -> {
                    String text = call.importing().getText("TEXT").trim();
                    try (PreparedStatement insert = call.transaction().prepareStatement(
                            "INSERT INTO bookings (text) VALUES (?)")) {
                        insert.setString(1, text);
                        insert.executeUpdate();
                    }
                    if (text.startsWith("FAIL")) {
                        throw new AbapException("REFUSED");
                    }
                    if (hang) {
                        System.out.println("BOOKED " + text);
                        System.out.flush();
                        Thread.sleep(600_000);
                    }
                }).build();
    }
}
