package com.tarvik.sap.bapi.function;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.jni.RfcText;
import java.nio.charset.StandardCharsets;

/**
 * An ABAP exception: its key, such as {@code NOT_FOUND}, and its message. A function module's
 * implementation throws it to answer its call with the exception; a client's call throws it when
 * the module raised one (RFC return code 2). A module that failed otherwise reaches its caller as
 * {@link #SYSTEM_FAILURE}, with the failure's message.
 */
public class AbapException extends JRfcJniException {
    private static final long serialVersionUID = 1L;

    /** The key of a module's failure that it did not declare as an exception of its own. */
    public static final String SYSTEM_FAILURE = "SYSTEM_FAILURE";

    private final String key;
    private final String text;
    private final boolean received;

    /** For an implementation: raises {@code key} (1 to 32 characters). */
    public AbapException(String key) {
        this(key, null);
    }

    /**
     * For an implementation: raises {@code key} (1 to 32 characters) with a message for the
     * caller (at most 512 bytes reach it; null: "function module F raised exception K").
     */
    public AbapException(String key, String message) {
        super(2, "RfcRaise", 3, checkedKey(key).getBytes(StandardCharsets.UTF_8),
                message == null ? new byte[0] : message.getBytes(StandardCharsets.UTF_8));
        this.key = key;
        this.text = message;
        this.received = false;
    }

    /** For a client: the exception a call's RFC error reports. */
    protected AbapException(JRfcJniException cause) {
        super(cause.getReturnCode(), cause.getFunctionName(), cause.getGroup(),
                cause.getKeyBytes(), cause.getMessageBytes());
        initCause(cause);
        this.key = RfcText.text(cause.getKeyBytes());
        this.text = RfcText.text(cause.getMessageBytes());
        this.received = true;
    }

    /** The exception's key, such as {@code NOT_FOUND}. */
    public String key() {
        return key;
    }

    /** The message the caller receives; null when the module gave none. */
    public String text() {
        return text;
    }

    /** The key; the name the server's API used. */
    public String getName() {
        return key;
    }

    /** The key; the name the client's API used. */
    public String exceptionName() {
        return key;
    }

    /** A received one tells the RFC error as it came; a raised one its key and message. */
    @Override
    public String getMessage() {
        if (received) {
            return super.getMessage();
        }
        return text == null ? "ABAP exception " + key : "ABAP exception " + key + ": " + text;
    }

    private static String checkedKey(String key) {
        if (key == null || key.isEmpty() || key.length() > 32) {
            throw new IllegalArgumentException("an ABAP exception name has 1 to 32 characters");
        }
        return key;
    }
}
