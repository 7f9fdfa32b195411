package com.tarvik.sap.bapi.rfcserver;

import com.tarvik.sap.bapi.jni.RfcText;
import java.nio.charset.StandardCharsets;

/**
 * What the server needs of a connection's attributes record (554 bytes, see
 * {@link RfcServerThread#attributes()}): read once per connection, since none of it changes
 * while the connection lasts.
 */
record ConnectionAttributes(String user, String partnerAddress, String partnerCodePage) {
    // Fields of the record: offset and length.
    private static final int PARTNER_ADDRESS_OFFSET = 192;
    private static final int PARTNER_ADDRESS_LENGTH = 48;
    private static final int USER_OFFSET = 244;
    private static final int USER_LENGTH = 32;
    private static final int PARTNER_CODE_PAGE_OFFSET = 288;
    private static final int CODE_PAGE_LENGTH = 8;

    static ConnectionAttributes of(byte[] record) {
        return new ConnectionAttributes(field(record, USER_OFFSET, USER_LENGTH),
                field(record, PARTNER_ADDRESS_OFFSET, PARTNER_ADDRESS_LENGTH),
                field(record, PARTNER_CODE_PAGE_OFFSET, CODE_PAGE_LENGTH));
    }

    /** The caller's code page, or the default for one the bridge does not write in. */
    String codePage() {
        return RfcText.isSupported(partnerCodePage) ? partnerCodePage : RfcText.DEFAULT_CODE_PAGE;
    }

    private static String field(byte[] record, int offset, int length) {
        int end = offset;
        while (end < offset + length && end < record.length && record[end] != 0) {
            end++;
        }
        return new String(record, offset, end - offset, StandardCharsets.UTF_8).trim();
    }
}
