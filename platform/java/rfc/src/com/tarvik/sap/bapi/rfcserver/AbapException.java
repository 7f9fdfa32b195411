package com.tarvik.sap.bapi.rfcserver;

/**
 * Thrown by a function module's implementation to answer its call with an ABAP exception: the
 * caller receives return code 2, the exception's name and its message, with the call's tables as
 * the implementation left them.
 *
 * <p>Kept so that existing code compiles; new code uses
 * {@link com.tarvik.sap.bapi.function.AbapException}, the one type client and server share.
 */
public class AbapException extends com.tarvik.sap.bapi.function.AbapException {
    private static final long serialVersionUID = 1L;

    /** @param name the ABAP exception's name (1 to 32 characters), such as "NOT_FOUND" */
    public AbapException(String name) {
        super(name);
    }

    /** @param message a text the caller receives with the name */
    public AbapException(String name, String message) {
        super(name, message);
    }
}
