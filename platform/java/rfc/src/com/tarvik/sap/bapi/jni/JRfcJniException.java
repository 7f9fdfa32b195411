package com.tarvik.sap.bapi.jni;

/**
 * The one exception of the RFC bridge, in one of two forms.
 *
 * <ul>
 *   <li>Bridge form: the bridge refused or could not carry out an operation. It has a kind
 *       such as {@code "IllegalArgument2"} or {@code "JniBadBCDNumberFormat"} and one to three
 *       detail texts.</li>
 *   <li>RFC form ({@link #isRfcError()}): a function of the RFC library failed. It has the
 *       library's return code, the function's name, and the library's error group, key and
 *       message.</li>
 * </ul>
 */
public class JRfcJniException extends Exception {
    private static final long serialVersionUID = 1L;

    private final String kind;
    private final int returnCode;
    private final String[] details;
    private final String functionName;
    private final int group;
    private final byte[] key;
    private final byte[] rfcMessage;

    /**
     * Bridge form, made by the bridge.
     *
     * @param kind the kind of failure
     * @param code the bridge's code; the bridge always passes 1
     * @param details one to three detail texts
     */
    public JRfcJniException(String kind, int code, String[] details) {
        super(kind + ": " + String.join(" | ", details));
        this.kind = kind;
        this.returnCode = code;
        this.details = details.clone();
        this.functionName = null;
        this.group = 0;
        this.key = new byte[0];
        this.rfcMessage = new byte[0];
    }

    /**
     * RFC form, made by the bridge.
     *
     * @param returnCode the RFC library's return code
     * @param functionName the RFC library function that failed, such as {@code "RfcCall"}
     * @param group the error group
     * @param key the error key's bytes, without a terminator
     * @param message the error message's bytes, without a terminator
     */
    public JRfcJniException(int returnCode, String functionName, int group, byte[] key,
            byte[] message) {
        super(functionName + " failed with return code " + returnCode + " (group " + group
                + ", key " + RfcText.text(key) + "): " + RfcText.text(message));
        this.kind = null;
        this.returnCode = returnCode;
        this.details = new String[0];
        this.functionName = functionName;
        this.group = group;
        this.key = key.clone();
        this.rfcMessage = message.clone();
    }

    /** True for the RFC form, false for the bridge form. */
    public boolean isRfcError() {
        return functionName != null;
    }

    /** The kind of a bridge exception; null for the RFC form. */
    public String getKind() {
        return kind;
    }

    /** The details of a bridge exception; empty for the RFC form. */
    public String[] getDetails() {
        return details.clone();
    }

    /** The RFC library's return code, or the bridge's code (1) for the bridge form. */
    public int getReturnCode() {
        return returnCode;
    }

    /** The RFC library function that failed; null for the bridge form. */
    public String getFunctionName() {
        return functionName;
    }

    /** The RFC library's error group; 0 for the bridge form. */
    public int getGroup() {
        return group;
    }

    /** The RFC library's error key as bytes; empty for the bridge form. */
    public byte[] getKeyBytes() {
        return key.clone();
    }

    /** The RFC library's error key. */
    public String getKey() {
        return RfcText.text(key);
    }

    /** The RFC library's error message as bytes; empty for the bridge form. */
    public byte[] getMessageBytes() {
        return rfcMessage.clone();
    }

    /** The RFC library's error message. */
    public String getRfcMessage() {
        return RfcText.text(rfcMessage);
    }
}
