package com.tarvik.sap.bapi.jni;

import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * Texts as the bridge exchanges them: the bridge takes zero-terminated byte arrays and returns
 * byte arrays without a terminator. Characters map to bytes in ISO-8859-1, one byte each, as
 * the RFC layer's character fields hold them.
 */
public final class RfcText {
    /** The character set of every text that crosses the bridge. */
    public static final Charset CHARSET = StandardCharsets.ISO_8859_1;

    private RfcText() {
    }

    /** The text's bytes followed by the terminating zero byte; null for a null text. */
    public static byte[] terminated(String text) {
        if (text == null) {
            return null;
        }
        byte[] bytes = text.getBytes(CHARSET);
        return Arrays.copyOf(bytes, bytes.length + 1);
    }

    /** The text of bytes returned by the bridge; null for a null array. */
    public static String text(byte[] bytes) {
        return bytes == null ? null : new String(bytes, CHARSET);
    }
}
