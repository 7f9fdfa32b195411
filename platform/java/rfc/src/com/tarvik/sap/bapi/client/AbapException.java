package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;

/** The called function module raised an ABAP exception (RFC return code 2). */
public class AbapException extends JRfcJniException {
    private static final long serialVersionUID = 1L;

    AbapException(JRfcJniException cause) {
        super(cause.getReturnCode(), cause.getFunctionName(), cause.getGroup(),
                cause.getKeyBytes(), cause.getMessageBytes());
        initCause(cause);
    }

    /** The exception's name, such as {@code NOT_FOUND}. */
    public String exceptionName() {
        return getKey();
    }
}
