package com.tarvik.sap.bapi.client;

import java.io.IOException;
import java.io.Reader;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CharsetEncoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.Objects;
import java.util.Properties;
import java.util.function.Function;

/**
 * Where and as whom a client connects, and how a pool of its connections behaves: the settings
 * that make the RFC layer's connect string, built in code or read from a properties file.
 *
 * <p>The layer connects to loopback addresses only. Its connect string is a list of
 * {@code KEY=value} items separated by blanks: {@code HOST} (a numeric loopback address or
 * {@code localhost}; default 127.0.0.1), {@code PORT} (required), {@code DEST}, {@code USER},
 * {@code CLIENT}, {@code LANG}, {@code CODEPAGE}, {@code MAXFRAME} (largest frame in bytes) and
 * {@code TIMEOUT} (seconds to wait for a reply; 0 waits as long as it takes). Values contain
 * no blanks.
 *
 * <p>A destination may name several addresses, each a server of the same functions: a single
 * {@link RfcClient#open client} opens the first that answers, in the order given; a
 * {@link RfcClientPool pool} spreads its connections over the servers that answer and tries a
 * server that did not answer again after {@link #retryDown()}. The password is never part of {@link #toString()} or of
 * {@link #connectString()}.
 */
public final class RfcDestination {
    /** Prefix of the environment variables that override single keys of a destination file. */
    public static final String ENVIRONMENT_PREFIX = "BRX_RFC_";

    private static final Duration DEFAULT_ACQUIRE_TIMEOUT = Duration.ofSeconds(30);
    private static final Duration DEFAULT_IDLE_EXPIRY = Duration.ofMinutes(5);
    private static final Duration DEFAULT_CHECK_AFTER_IDLE = Duration.ofSeconds(1);
    private static final Duration DEFAULT_SLOW_CALL = Duration.ofSeconds(10);
    private static final Duration DEFAULT_RETRY_DOWN = Duration.ofSeconds(2);
    private static final int DEFAULT_POOL_SIZE = 8;
    private static final int MAX_PASSWORD_BYTES = 64; // what the opening exchange carries

    /** One address of a destination. */
    public record Address(String host, int port) {
        public Address {
            check("host", host);
            if (port < 1 || port > 65535) {
                throw new IllegalArgumentException("port " + port + " is outside 1 to 65535");
            }
        }

        @Override
        public String toString() {
            return host + ":" + port;
        }
    }

    private final String name;
    private final List<Address> addresses;
    private final String user;
    private final String client;
    private final String language;
    private final char[] password;
    private final int poolSize;
    private final Duration acquireTimeout;
    private final Duration idleExpiry;
    private final Duration checkAfterIdle;
    private final Duration slowCallThreshold;
    private final Duration retryDown;
    private final int trace;

    /** A destination with one address and the default pool settings. */
    public RfcDestination(String name, String host, int port, String user, String client,
            String language) {
        this(builder(name).address(host, port).user(user, client, language));
    }

    private RfcDestination(Builder builder) {
        check("name", builder.name);
        check("user", builder.user);
        check("client", builder.client);
        check("language", builder.language);
        if (builder.addresses.isEmpty()) {
            throw new IllegalArgumentException("destination " + builder.name
                    + " needs at least one address (host and port)");
        }
        if (builder.poolSize < 1) {
            throw new IllegalArgumentException("a pool holds at least one connection");
        }
        if (builder.trace < 0) {
            throw new IllegalArgumentException("trace level " + builder.trace + " is negative");
        }
        this.name = builder.name;
        this.addresses = List.copyOf(builder.addresses);
        this.user = builder.user;
        this.client = builder.client;
        this.language = builder.language;
        this.password = builder.password.clone();
        this.poolSize = builder.poolSize;
        this.acquireTimeout = nonNegative("acquire timeout", builder.acquireTimeout);
        this.idleExpiry = nonNegative("idle expiry", builder.idleExpiry);
        this.checkAfterIdle = nonNegative("check after idle", builder.checkAfterIdle);
        this.slowCallThreshold = nonNegative("slow call threshold", builder.slowCallThreshold);
        this.retryDown = nonNegative("retry of a server that is down", builder.retryDown);
        this.trace = builder.trace;
    }

    /** A destination on this machine's loopback address with the default user settings. */
    public static RfcDestination loopback(String name, int port) {
        return new RfcDestination(name, "127.0.0.1", port, "", "000", "E");
    }

    /** Settings for a destination called {@code name}, to be completed and built. */
    public static Builder builder(String name) {
        return new Builder(name);
    }

    /**
     * The destination {@code name} from a properties file (UTF-8), each key preceded by the
     * destination's name and a dot, such as {@code ORDERS.port}; environment variables override
     * single keys (see {@link #fromProperties}).
     */
    public static RfcDestination load(Path file, String name) throws IOException {
        return load(file, name, System::getenv);
    }

    /** As {@link #load(Path, String)}, with the environment looked up through {@code env}. */
    public static RfcDestination load(Path file, String name, Function<String, String> env)
            throws IOException {
        Properties properties = new Properties();
        try (Reader reader = Files.newBufferedReader(file, StandardCharsets.UTF_8)) {
            properties.load(reader);
        }
        try {
            return fromProperties(properties, name, env);
        } catch (IllegalArgumentException e) {
            throw new IllegalArgumentException(file + ": " + e.getMessage(), e);
        }
    }

    /**
     * The destination {@code name} from properties. Keys, each preceded by {@code name.}:
     * {@code host} (default 127.0.0.1), {@code port}, {@code hosts} (several addresses
     * {@code host:port} separated by commas, servers of the same functions; instead of host
     * and port), {@code pool.retryDown} (default 2s: a server that did not answer is left out
     * of a pool's choice that long),
     * {@code user}, {@code client} (default 000), {@code language} (default E),
     * {@code password}, {@code trace} (the RFC layer's trace level, default 0),
     * {@code pool.size} (default 8), {@code pool.acquireTimeout} (default 30s),
     * {@code pool.idleExpiry} (default 5m; 0 keeps idle connections), {@code pool.checkAfterIdle} (default 1s) and
     * {@code slowCall} (calls taking longer are logged, default 10s). Durations are a number
     * followed by {@code ms}, {@code s}, {@code m} or {@code h}.
     *
     * <p>The environment variable {@code BRX_RFC_<NAME>_<KEY>}, with the name and key in upper
     * case and dots as underscores (for example {@code BRX_RFC_ORDERS_POOL_SIZE}), overrides the
     * key when it is set.
     */
    public static RfcDestination fromProperties(Properties properties, String name,
            Function<String, String> env) {
        Settings settings = new Settings(properties, name, env);
        Builder builder = builder(name);
        String hosts = settings.get("hosts");
        if (hosts != null) {
            for (String item : hosts.split(",")) {
                builder.address(parseAddress(item.trim()));
            }
        } else {
            String port = settings.get("port");
            if (port == null) {
                throw new IllegalArgumentException("destination " + name + " has no "
                        + name + ".port (or " + name + ".hosts)");
            }
            builder.address(settings.getOr("host", "127.0.0.1"), parseInt("port", port));
        }
        builder.user(settings.getOr("user", ""), settings.getOr("client", "000"),
                settings.getOr("language", "E"));
        String secret = settings.get("password");
        if (secret != null) {
            builder.password(secret.toCharArray());
        }
        return builder.trace(settings.intOr("trace", 0))
                .poolSize(settings.intOr("pool.size", DEFAULT_POOL_SIZE))
                .acquireTimeout(settings.durationOr("pool.acquireTimeout", DEFAULT_ACQUIRE_TIMEOUT))
                .idleExpiry(settings.durationOr("pool.idleExpiry", DEFAULT_IDLE_EXPIRY))
                .checkAfterIdle(settings.durationOr("pool.checkAfterIdle", DEFAULT_CHECK_AFTER_IDLE))
                .slowCallThreshold(settings.durationOr("slowCall", DEFAULT_SLOW_CALL))
                .retryDown(settings.durationOr("pool.retryDown", DEFAULT_RETRY_DOWN))
                .build();
    }

    /** The name of the environment variable that overrides {@code key} of destination {@code name}. */
    public static String environmentVariable(String name, String key) {
        return ENVIRONMENT_PREFIX + (name + "_" + key).toUpperCase(Locale.ROOT).replace('.', '_');
    }

    public String name() {
        return name;
    }

    /** The first address's host. */
    public String host() {
        return addresses.get(0).host();
    }

    /** The first address's port. */
    public int port() {
        return addresses.get(0).port();
    }

    /** Every address, in the order a client tries them. */
    public List<Address> addresses() {
        return addresses;
    }

    public String user() {
        return user;
    }

    public String client() {
        return client;
    }

    public String language() {
        return language;
    }

    /** Whether a password is set (the password itself is not handed out). */
    public boolean hasPassword() {
        return password.length > 0;
    }

    public int poolSize() {
        return poolSize;
    }

    /** How long {@link RfcClientPool#acquire()} waits for a free connection. */
    public Duration acquireTimeout() {
        return acquireTimeout;
    }

    /** How long a pooled connection may stay idle before the pool closes it; 0: no limit. */
    public Duration idleExpiry() {
        return idleExpiry;
    }

    /** How long a pooled connection may stay idle before it is checked again before use. */
    public Duration checkAfterIdle() {
        return checkAfterIdle;
    }

    /** Calls that take longer than this are logged. */
    public Duration slowCallThreshold() {
        return slowCallThreshold;
    }

    /**
     * How long a pool leaves out a server that did not answer before it tries the server
     * again; while every server is down each is tried anyway.
     */
    public Duration retryDown() {
        return retryDown;
    }

    /** The RFC layer's trace level for this destination's connections (0: none). */
    public int trace() {
        return trace;
    }

    /** The same destination for another user. */
    public RfcDestination withUser(String newUser, String newClient, String newLanguage) {
        return toBuilder().user(newUser, newClient, newLanguage).build();
    }

    /** Settings that start as this destination's. */
    public Builder toBuilder() {
        Builder builder = builder(name).user(user, client, language).password(password)
                .poolSize(poolSize).acquireTimeout(acquireTimeout).idleExpiry(idleExpiry)
                .checkAfterIdle(checkAfterIdle).slowCallThreshold(slowCallThreshold)
                .retryDown(retryDown).trace(trace);
        addresses.forEach(builder::address);
        return builder;
    }

    /** The connect string for {@code Connection.open}, to the first address, without password. */
    public String connectString() {
        return connectString(addresses.get(0));
    }

    /** The connect string to one of the addresses, without password. */
    public String connectString(Address address) {
        StringBuilder text = new StringBuilder("HOST=").append(address.host())
                .append(" PORT=").append(address.port());
        append(text, "DEST", name);
        append(text, "USER", user);
        append(text, "CLIENT", client);
        append(text, "LANG", language);
        return text.toString();
    }

    @Override
    public String toString() {
        return "RfcDestination[" + name + " at " + addresses + ", user " + user + ", client "
                + client + ", language " + language + (hasPassword() ? ", password set" : "")
                + ", pool " + poolSize + "]";
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof RfcDestination d && name.equals(d.name)
                && addresses.equals(d.addresses) && user.equals(d.user) && client.equals(d.client)
                && language.equals(d.language) && Arrays.equals(password, d.password)
                && poolSize == d.poolSize && acquireTimeout.equals(d.acquireTimeout)
                && idleExpiry.equals(d.idleExpiry) && checkAfterIdle.equals(d.checkAfterIdle)
                && slowCallThreshold.equals(d.slowCallThreshold) && retryDown.equals(d.retryDown)
                && trace == d.trace;
    }

    @Override
    public int hashCode() {
        return Objects.hash(name, addresses, user, client, language);
    }

    /** The settings of a destination, completed one by one. */
    public static final class Builder {
        private final String name;
        private final List<Address> addresses = new ArrayList<>();
        private String user = "";
        private String client = "000";
        private String language = "E";
        private char[] password = new char[0];
        private int poolSize = DEFAULT_POOL_SIZE;
        private Duration acquireTimeout = DEFAULT_ACQUIRE_TIMEOUT;
        private Duration idleExpiry = DEFAULT_IDLE_EXPIRY;
        private Duration checkAfterIdle = DEFAULT_CHECK_AFTER_IDLE;
        private Duration slowCallThreshold = DEFAULT_SLOW_CALL;
        private Duration retryDown = DEFAULT_RETRY_DOWN;
        private int trace;

        private Builder(String name) {
            this.name = name;
        }

        /** Adds an address (a server); a single client tries them in the order added. */
        public Builder address(String host, int port) {
            return address(new Address(host, port));
        }

        public Builder address(Address address) {
            addresses.add(address);
            return this;
        }

        public Builder user(String newUser, String newClient, String newLanguage) {
            this.user = newUser;
            this.client = newClient;
            this.language = newLanguage;
            return this;
        }

        /**
         * The user's password (at most 64 bytes in UTF-8, no blanks), sent to the server when a
         * connection opens; the array is copied, so the caller may wipe its own.
         */
        public Builder password(char[] secret) {
            byte[] encoded = encode(secret);
            int length = encoded.length;
            Arrays.fill(encoded, (byte) 0);
            if (length > MAX_PASSWORD_BYTES) {
                throw new IllegalArgumentException("the password is longer than "
                        + MAX_PASSWORD_BYTES + " bytes in UTF-8");
            }
            for (char c : secret) {
                if (c <= ' ') {
                    throw new IllegalArgumentException("the password holds a blank or a control"
                            + " character, which a connect string cannot carry");
                }
            }
            this.password = secret.clone();
            return this;
        }

        public Builder poolSize(int size) {
            this.poolSize = size;
            return this;
        }

        public Builder acquireTimeout(Duration timeout) {
            this.acquireTimeout = timeout;
            return this;
        }

        public Builder idleExpiry(Duration expiry) {
            this.idleExpiry = expiry;
            return this;
        }

        public Builder checkAfterIdle(Duration idle) {
            this.checkAfterIdle = idle;
            return this;
        }

        public Builder slowCallThreshold(Duration threshold) {
            this.slowCallThreshold = threshold;
            return this;
        }

        /** How long a pool leaves out a server that did not answer. */
        public Builder retryDown(Duration interval) {
            this.retryDown = interval;
            return this;
        }

        public Builder trace(int level) {
            this.trace = level;
            return this;
        }

        public RfcDestination build() {
            return new RfcDestination(this);
        }
    }

    /**
     * The connect string to the address with the password, as bytes ending in a zero byte, for
     * {@code Connection.open(byte[])}; the caller wipes them after use.
     */
    byte[] logonConnectString(Address address) {
        byte[] head = (connectString(address) + (hasPassword() ? " PASSWD=" : ""))
                .getBytes(StandardCharsets.UTF_8);
        byte[] secret = encode(password);
        byte[] text = Arrays.copyOf(head, head.length + secret.length + 1);
        System.arraycopy(secret, 0, text, head.length, secret.length);
        Arrays.fill(secret, (byte) 0);
        return text;
    }

    // UTF-8 bytes of a secret, leaving no other copy behind.
    private static byte[] encode(char[] secret) {
        CharsetEncoder encoder = StandardCharsets.UTF_8.newEncoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT);
        try {
            ByteBuffer buffer = encoder.encode(CharBuffer.wrap(secret));
            byte[] bytes = new byte[buffer.remaining()];
            buffer.get(bytes);
            Arrays.fill(buffer.array(), (byte) 0);
            return bytes;
        } catch (CharacterCodingException e) {
            throw new IllegalArgumentException("the password is not valid text");
        }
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

    private static Duration nonNegative(String what, Duration value) {
        if (value == null || value.isNegative()) {
            throw new IllegalArgumentException(what + " must be given and not negative");
        }
        return value;
    }

    private static Address parseAddress(String text) {
        int colon = text.lastIndexOf(':');
        if (colon <= 0) {
            throw new IllegalArgumentException("address \"" + text + "\" is not host:port");
        }
        return new Address(text.substring(0, colon), parseInt("port", text.substring(colon + 1)));
    }

    private static int parseInt(String key, String text) {
        try {
            return Integer.parseInt(text.trim());
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException(key + " \"" + text + "\" is not a whole number");
        }
    }

    // "500ms", "30s", "5m", "1h".
    private static Duration parseDuration(String key, String text) {
        String value = text.trim();
        int unit = 0;
        while (unit < value.length() && Character.isDigit(value.charAt(unit))) {
            unit++;
        }
        if (unit == 0 || unit > 12) {
            throw badDuration(key, text);
        }
        long amount = Long.parseLong(value.substring(0, unit));
        return switch (value.substring(unit)) {
            case "ms" -> Duration.ofMillis(amount);
            case "s" -> Duration.ofSeconds(amount);
            case "m" -> Duration.ofMinutes(amount);
            case "h" -> Duration.ofHours(amount);
            default -> throw badDuration(key, text);
        };
    }

    private static IllegalArgumentException badDuration(String key, String text) {
        return new IllegalArgumentException(key + " \"" + text
                + "\" is not a duration such as 500ms, 30s, 5m or 1h");
    }

    /** The keys of one destination: its environment variable when set, else its property. */
    private record Settings(Properties properties, String name, Function<String, String> env) {
        String get(String key) {
            String override = env.apply(environmentVariable(name, key));
            return override != null ? override : properties.getProperty(name + "." + key);
        }

        String getOr(String key, String fallback) {
            String value = get(key);
            return value != null ? value.trim() : fallback;
        }

        int intOr(String key, int fallback) {
            String value = get(key);
            return value != null ? parseInt(name + "." + key, value) : fallback;
        }

        Duration durationOr(String key, Duration fallback) {
            String value = get(key);
            return value != null ? parseDuration(name + "." + key, value) : fallback;
        }
    }
}
