package com.tarvik.sap.bapi.rfcserver;

/**
 * Thrown by a function module's implementation to answer its call with an ABAP exception: the
 * caller receives return code 2 and the exception's name, with the call's tables as the
 * implementation left them.
 */
public class AbapException extends Exception {
    private static final long serialVersionUID = 1L;

    private final String name;

    /** @param name the ABAP exception's name (1 to 32 characters), such as "NOT_FOUND" */
    public AbapException(String name) {
        this(name, name);
    }

    /** @param message a text for the server's own logs; the caller sees only the name */
    public AbapException(String name, String message) {
        super(message);
        if (name == null || name.isEmpty() || name.length() > 32) {
            throw new IllegalArgumentException("an ABAP exception name has 1 to 32 characters");
        }
        this.name = name;
    }

    /** The name the caller receives. */
    public String getName() {
        return name;
    }
}
