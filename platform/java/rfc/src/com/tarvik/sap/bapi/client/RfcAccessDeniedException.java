package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;
import com.tarvik.sap.bapi.rfcserver.AccessControl;

/**
 * The server refused the call: the user's logon failed (wrong user or password), or the user
 * may not call this function module. {@link #exceptionName()} is the server's ABAP exception,
 * {@value AccessControl#LOGON_REFUSED} or {@value AccessControl#NOT_AUTHORIZED}.
 */
public class RfcAccessDeniedException extends AbapException {
    private static final long serialVersionUID = 1L;

    private final String text;

    private RfcAccessDeniedException(JRfcJniException cause, String text) {
        super(cause);
        this.text = text;
    }

    /** The exception an ABAP exception of the server is for the caller: a refusal, or plain. */
    static AbapException abapException(RfcDestination destination, String where,
            String function, JRfcJniException e) {
        String user = destination.user().isEmpty() ? "(no user)" : destination.user();
        return switch (e.getKey()) {
            case AccessControl.LOGON_REFUSED -> new RfcAccessDeniedException(e,
                    "the server " + where + " refused the logon of user " + user
                            + ": unknown user or wrong password; check the user and password of"
                            + " destination " + destination.name());
            case AccessControl.NOT_AUTHORIZED -> new RfcAccessDeniedException(e,
                    "user " + user + " may not call " + function + " on the server " + where);
            default -> new AbapException(e);
        };
    }

    @Override
    public String getMessage() {
        return text;
    }
}
