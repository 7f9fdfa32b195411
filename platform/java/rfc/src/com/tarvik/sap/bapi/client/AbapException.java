package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;

/**
 * The called function module raised an ABAP exception (RFC return code 2).
 *
 * <p>Kept so that existing code compiles; new code catches
 * {@link com.tarvik.sap.bapi.function.AbapException}, the one type client and server share, of
 * which calls throw this subclass.
 */
public class AbapException extends com.tarvik.sap.bapi.function.AbapException {
    private static final long serialVersionUID = 1L;

    AbapException(JRfcJniException cause) {
        super(cause);
    }
}
