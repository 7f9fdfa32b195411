package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;

/**
 * The connection to a destination is lost (the RFC library reported return code 3, broken, or
 * 6, closed by the partner). The client that threw it fails every later call at once with
 * another one; open a new client to go on.
 */
public class RfcConnectionLostException extends JRfcJniException {
    private static final long serialVersionUID = 1L;

    private final String text;

    RfcConnectionLostException(String where, JRfcJniException cause, boolean earlier) {
        super(cause.getReturnCode(), cause.getFunctionName(), cause.getGroup(),
                cause.getKeyBytes(), cause.getMessageBytes());
        initCause(cause);
        this.text = "connection to " + where + " " + (earlier ? "was lost earlier" : "is lost")
                + ": " + cause.getMessage();
    }

    @Override
    public String getMessage() {
        return text;
    }
}
