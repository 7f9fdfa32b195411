package com.tarvik.sap.bapi.client;

import com.tarvik.sap.bapi.jni.JRfcJniException;

/** No connection of a pool became free within the destination's acquire timeout. */
public class RfcPoolTimeoutException extends JRfcJniException {
    private static final long serialVersionUID = 1L;

    private final String text;

    RfcPoolTimeoutException(String text) {
        super("RfcPoolTimeout", 1, new String[] {text});
        this.text = text;
    }

    @Override
    public String getMessage() {
        return text;
    }
}
