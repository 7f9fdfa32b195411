package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import java.io.IOException;
import java.io.Reader;
import java.lang.System.Logger.Level;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.GeneralSecurityException;
import java.security.MessageDigest;
import java.security.SecureRandom;
import java.util.Arrays;
import java.util.Base64;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Properties;
import java.util.Set;
import javax.crypto.Mac;
import javax.crypto.SecretKey;

/**
 * Who may call a server: users log on with their secret (the client's {@code PASSWD}), checked
 * against salted hashes, never kept in clear; and a module may be open to some users only.
 *
 * <p>A user's entry is the stored form {@code pbkdf2-sha256:<iterations>:<salt>:<hash>} (salt
 * and hash in Base64) that {@link #hash(char[])} makes. The check takes the same time whether
 * the user exists or not and however much of the secret matches.
 *
 * <p>In a file ({@link #load(Path)}): {@code user.<NAME> = <stored form>} for each user and
 * {@code module.<NAME> = <USER>, <USER>} for each module open to some users only; a module
 * without such a line is open to every user who logged on.
 *
 * <p>A call on a connection whose logon failed is answered with the ABAP exception
 * {@value #LOGON_REFUSED}, a call of a module the user may not call with
 * {@value #NOT_AUTHORIZED}; both are logged (WARNING) with the user and the caller's address.
 */
public final class AccessControl {
    /** The ABAP exception that answers every call of a caller whose logon failed. */
    public static final String LOGON_REFUSED = "LOGON_REFUSED";
    /** The ABAP exception that answers a call of a module the user may not call. */
    public static final String NOT_AUTHORIZED = "NOT_AUTHORIZED";
    /** Iterations of {@link #hash(char[])}. */
    public static final int DEFAULT_ITERATIONS = 600_000;

    private static final System.Logger LOG = System.getLogger(AccessControl.class.getName());
    private static final String SCHEME = "pbkdf2-sha256";
    private static final String HMAC = "HmacSHA256";
    private static final int SALT_BYTES = 16;
    private static final int HASH_BITS = 256;
    private static final SecureRandom RANDOM = new SecureRandom();

    private final Map<String, StoredSecret> users;
    private final Map<String, Set<String>> modules;
    // Checked for an unknown user, so that the check takes as long as for a known one.
    private final StoredSecret standIn;

    private AccessControl(Builder builder) {
        this.users = Map.copyOf(builder.users);
        Map<String, Set<String>> copy = new HashMap<>();
        builder.modules.forEach((module, allowed) -> copy.put(module, Set.copyOf(allowed)));
        this.modules = Map.copyOf(copy);
        int iterations = users.values().stream().mapToInt(StoredSecret::iterations).max()
                .orElse(DEFAULT_ITERATIONS);
        this.standIn = new StoredSecret(iterations, randomBytes(SALT_BYTES),
                randomBytes(HASH_BITS / 8));
    }

    public static Builder builder() {
        return new Builder();
    }

    /** Users and modules from a properties file (see the class documentation). */
    public static AccessControl load(Path file) throws IOException {
        Properties properties = new Properties();
        try (Reader reader = Files.newBufferedReader(file, StandardCharsets.UTF_8)) {
            properties.load(reader);
        }
        Builder builder = builder();
        for (String key : properties.stringPropertyNames()) {
            String value = properties.getProperty(key).trim();
            try {
                if (key.startsWith("user.")) {
                    builder.user(key.substring(5), value);
                } else if (key.startsWith("module.")) {
                    builder.allow(key.substring(7), value.split("\\s*,\\s*"));
                } else {
                    throw new IllegalArgumentException("a key starts with user. or module.");
                }
            } catch (IllegalArgumentException e) {
                throw new IllegalArgumentException(file + ": " + key + ": " + e.getMessage(), e);
            }
        }
        return builder.build();
    }

    /** The stored form of a secret, with a new random salt and {@link #DEFAULT_ITERATIONS}. */
    public static String hash(char[] secret) {
        return hash(secret, DEFAULT_ITERATIONS);
    }

    /** The stored form of a secret, with a new random salt and the given iterations. */
    public static String hash(char[] secret, int iterations) {
        StoredSecret stored = new StoredSecret(iterations, randomBytes(SALT_BYTES), null);
        Base64.Encoder base64 = Base64.getEncoder();
        return SCHEME + ":" + iterations + ":" + base64.encodeToString(stored.salt()) + ":"
                + base64.encodeToString(stored.derive(secret));
    }

    /** Whether {@code user} logs on with {@code secret}. */
    public boolean logOn(String user, char[] secret) {
        StoredSecret stored = users.get(user);
        StoredSecret checked = stored != null ? stored : standIn;
        boolean matches = MessageDigest.isEqual(checked.derive(secret), checked.hash());
        return stored != null && matches;
    }

    /** Whether {@code user}, logged on, may call {@code module}. */
    public boolean mayCall(String user, String module) {
        Set<String> allowed = modules.get(module);
        return allowed == null || allowed.contains(user);
    }

    /** The check of one connection's caller: its logon once, then each call. */
    Session newSession() {
        return new Session();
    }

    final class Session {
        private String user;
        private boolean loggedOn;

        private Session() {
        }

        /**
         * Whether the call of {@code module} may run; when not, it has been answered with an
         * ABAP exception and logged.
         */
        boolean admits(RfcServerThread thread, ConnectionAttributes connection, String module)
                throws JRfcJniException {
            if (user == null) {
                user = connection.user();
                loggedOn = checkSecret(thread.takeLogonSecret());
                if (loggedOn) {
                    LOG.log(Level.DEBUG, () -> "user " + user + " logged on");
                } else {
                    LOG.log(Level.WARNING, () -> "refused the logon of user " + user + " from "
                            + connection.partnerAddress() + ": unknown user or wrong password");
                }
            }
            if (!loggedOn) {
                thread.raise(LOGON_REFUSED);
                return false;
            }
            if (!mayCall(user, module)) {
                LOG.log(Level.WARNING, () -> "refused user " + user + " a call of " + module);
                thread.raise(NOT_AUTHORIZED);
                return false;
            }
            return true;
        }

        private boolean checkSecret(byte[] secret) {
            CharBuffer chars = null;
            try {
                chars = StandardCharsets.UTF_8.newDecoder()
                        .onMalformedInput(CodingErrorAction.REPORT)
                        .decode(ByteBuffer.wrap(secret));
                char[] text = new char[chars.remaining()];
                chars.get(text);
                try {
                    return logOn(user, text);
                } finally {
                    Arrays.fill(text, '\0');
                }
            } catch (CharacterCodingException e) {
                return false;
            } finally {
                Arrays.fill(secret, (byte) 0);
                if (chars != null) {
                    Arrays.fill(chars.array(), '\0');
                }
            }
        }
    }

    /** How to describe users and modules. */
    public static final class Builder {
        private final Map<String, StoredSecret> users = new HashMap<>();
        private final Map<String, Set<String>> modules = new HashMap<>();

        private Builder() {
        }

        /** A user and the stored form of the user's secret (see {@link AccessControl#hash}). */
        public Builder user(String name, String storedSecret) {
            users.put(name, StoredSecret.parse(storedSecret));
            return this;
        }

        /** Opens {@code module} to these users only (each call adds to its users). */
        public Builder allow(String module, String... allowedUsers) {
            modules.computeIfAbsent(module, m -> new HashSet<>()).addAll(Arrays.asList(allowedUsers));
            return this;
        }

        public AccessControl build() {
            return new AccessControl(this);
        }
    }

    private record StoredSecret(int iterations, byte[] salt, byte[] hash) {
        static StoredSecret parse(String text) {
            String[] parts = text.split(":");
            try {
                if (parts.length != 4 || !parts[0].equals(SCHEME)) {
                    throw new IllegalArgumentException("not " + SCHEME + ":<iterations>:<salt>:<hash>");
                }
                Base64.Decoder base64 = Base64.getDecoder();
                StoredSecret stored = new StoredSecret(Integer.parseInt(parts[1]),
                        base64.decode(parts[2]), base64.decode(parts[3]));
                if (stored.iterations < 1 || stored.salt.length == 0
                        || stored.hash.length != HASH_BITS / 8) {
                    throw new IllegalArgumentException("the iterations, salt or hash are missing");
                }
                return stored;
            } catch (IllegalArgumentException e) {
                // The stored form is no secret, but it is not repeated: it may be mistyped one.
                throw new IllegalArgumentException("a stored secret is " + SCHEME
                        + ":<iterations>:<salt>:<hash> as AccessControl.hash makes it", e);
            }
        }

        // PBKDF2 with HMAC-SHA256 (the secret in UTF-8) for one block: the hash is as long as
        // one HMAC-SHA256 result.
        byte[] derive(char[] secret) {
            ByteBuffer encoded = StandardCharsets.UTF_8.encode(CharBuffer.wrap(secret));
            byte[] key = new byte[encoded.remaining()];
            encoded.get(key);
            try {
                Mac hmac = Mac.getInstance(HMAC);
                hmac.init(new RawKey(key));
                hmac.update(salt);
                hmac.update(new byte[] {0, 0, 0, 1});
                byte[] link = hmac.doFinal();
                byte[] block = link.clone();
                for (int i = 1; i < iterations; i++) {
                    hmac.update(link);
                    hmac.doFinal(link, 0);
                    for (int b = 0; b < block.length; b++) {
                        block[b] ^= link[b];
                    }
                }
                return block;
            } catch (GeneralSecurityException e) {
                throw new IllegalStateException(HMAC + " is not available", e);
            } finally {
                Arrays.fill(key, (byte) 0);
                Arrays.fill(encoded.array(), (byte) 0);
            }
        }
    }

    // The secret's bytes as an HMAC key; handed out as a copy, since the HMAC wipes what it gets.
    private record RawKey(byte[] bytes) implements SecretKey {
        @Override
        public String getAlgorithm() {
            return HMAC;
        }

        @Override
        public String getFormat() {
            return "RAW";
        }

        @Override
        public byte[] getEncoded() {
            return bytes.clone();
        }
    }

    private static byte[] randomBytes(int count) {
        byte[] bytes = new byte[count];
        RANDOM.nextBytes(bytes);
        return bytes;
    }
}
