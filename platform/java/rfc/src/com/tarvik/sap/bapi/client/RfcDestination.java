package com.tarvik.sap.bapi.client;

/**
 * Where and as whom a client connects: the settings that make the RFC layer's connect string.
 *
 * <p>The layer connects to loopback addresses only. Its connect string is a list of
 * {@code KEY=value} items separated by blanks: {@code HOST} (a numeric loopback address or
 * {@code localhost}; default 127.0.0.1), {@code PORT} (required), {@code DEST}, {@code USER},
 * {@code CLIENT}, {@code LANG}, {@code CODEPAGE}, {@code MAXFRAME} (largest frame in bytes) and
 * {@code TIMEOUT} (seconds to wait for a reply; 0 waits as long as it takes). Values contain
 * no blanks.
 */
public record RfcDestination(String name, String host, int port, String user, String client,
        String language) {

    public RfcDestination {
        check("name", name);
        check("host", host);
        check("user", user);
        check("client", client);
        check("language", language);
        if (port < 1 || port > 65535) {
            throw new IllegalArgumentException("port " + port + " is outside 1 to 65535");
        }
    }

    /** A destination on this machine's loopback address with the default user settings. */
    public static RfcDestination loopback(String name, int port) {
        return new RfcDestination(name, "127.0.0.1", port, "", "000", "E");
    }

    /** The same destination for another user. */
    public RfcDestination withUser(String newUser, String newClient, String newLanguage) {
        return new RfcDestination(name, host, port, newUser, newClient, newLanguage);
    }

    /** The connect string for {@code Connection.open}. */
    public String connectString() {
        StringBuilder text = new StringBuilder("HOST=").append(host).append(" PORT=").append(port);
        append(text, "DEST", name);
        append(text, "USER", user);
        append(text, "CLIENT", client);
        append(text, "LANG", language);
        return text.toString();
    }

    private static void append(StringBuilder text, String key, String value) {
        if (!value.isEmpty()) {
            text.append(' ').append(key).append('=').append(value);
        }
    }

    // A blank or '=' would change what the connect string says.
    private static void check(String what, String value) {
        if (value == null || value.chars().anyMatch(c -> c <= ' ' || c == '=')) {
            throw new IllegalArgumentException(what + " must be given and hold no blanks or '='");
        }
    }
}
