package com.tarvik.sap.bapi.jni;

import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetEncoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Map;

/**
 * Texts as the bridge exchanges them: the bridge takes zero-terminated byte arrays and returns
 * byte arrays without a terminator. Names, keys and messages map to bytes in ISO-8859-1, one
 * byte each.
 *
 * <p>Values of CHAR fields are written in the code page of the connection they travel on: 4110
 * (UTF-8) unless the connection is told otherwise, or 1100 (ISO-8859-1). Field lengths stay in
 * bytes. A character the code page cannot hold, or a value whose bytes do not fit its field,
 * is refused: nothing is replaced by '?' and no character is cut in two.
 */
public final class RfcText {
    /** The character set of the names and texts that cross the bridge. */
    public static final Charset CHARSET = StandardCharsets.ISO_8859_1;
    /** The code page of ISO-8859-1 (Latin-1). */
    public static final String LATIN_1 = "1100";
    /** The code page of UTF-8. */
    public static final String UTF_8 = "4110";
    /** The code page of CHAR values on a connection that names none. */
    public static final String DEFAULT_CODE_PAGE = UTF_8;

    private static final Map<String, Charset> CODE_PAGES =
            Map.of(LATIN_1, StandardCharsets.ISO_8859_1, UTF_8, StandardCharsets.UTF_8);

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

    /** Whether the bridge writes CHAR values in this code page. */
    public static boolean isSupported(String codePage) {
        return CODE_PAGES.containsKey(codePage);
    }

    /** The Java character set of a code page, refused with what to use instead. */
    public static Charset charset(String codePage) {
        Charset charset = codePage == null ? null : CODE_PAGES.get(codePage);
        if (charset == null) {
            throw new IllegalArgumentException("code page " + codePage + " is not one the bridge"
                    + " writes CHAR values in; use " + UTF_8 + " (UTF-8) or " + LATIN_1
                    + " (ISO-8859-1)");
        }
        return charset;
    }

    /**
     * A CHAR value's bytes in the code page, followed by the terminating zero byte; null for a
     * null value.
     *
     * @param field the field's name, for the error
     * @param length the field's length in bytes
     * @throws JRfcJniException "IllegalArgument2" when a character has no encoding in the code
     *     page, or when the encoded value is longer than the field
     */
    public static byte[] terminatedValue(String value, String codePage, String field, int length)
            throws JRfcJniException {
        if (value == null) {
            return null;
        }
        Charset charset = charset(codePage);
        byte[] ascii = terminatedAscii(value, length);
        if (ascii != null) {
            return ascii;
        }
        CharsetEncoder encoder = charset.newEncoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT);
        ByteBuffer bytes;
        try {
            bytes = encoder.encode(CharBuffer.wrap(value));
        } catch (CharacterCodingException e) {
            throw refused(field, "character " + firstUnencodable(value, encoder) + " has no"
                    + " encoding in code page " + codePage + "; send it on a connection with"
                    + " code page " + UTF_8 + " (UTF-8)");
        }
        // A negative length is the bridge's to refuse, with its own text.
        if (length >= 0 && bytes.remaining() > length) {
            throw refused(field, "the value takes " + bytes.remaining() + " bytes in code page "
                    + codePage + ", more than the field's " + length);
        }
        byte[] terminated = new byte[bytes.remaining() + 1];
        bytes.get(terminated, 0, terminated.length - 1);
        return terminated;
    }

    // Both code pages write ASCII as ASCII, so a value of ASCII alone that fits needs no
    // encoder; null for any other value, which the encoder then refuses or writes.
    private static byte[] terminatedAscii(String value, int length) {
        int count = value.length();
        if (length >= 0 && count > length) {
            return null;
        }
        byte[] terminated = new byte[count + 1];
        for (int i = 0; i < count; i++) {
            char c = value.charAt(i);
            if (c >= 0x80) {
                return null;
            }
            terminated[i] = (byte) c;
        }
        return terminated;
    }

    // Writes a value of ASCII characters other than the zero character into a CHAR field in
    // place, padded with blanks, as the bridge stores it in either code page; false, with
    // nothing written, for any other value and for one longer than the field.
    static boolean putPadded(ByteBuffer field, String value) {
        int count = value.length();
        int length = field.capacity();
        if (count > length) {
            return false;
        }
        for (int i = 0; i < count; i++) {
            char c = value.charAt(i);
            if (c == 0 || c >= 0x80) {
                return false;
            }
        }
        for (int i = 0; i < count; i++) {
            field.put(i, (byte) value.charAt(i));
        }
        for (int i = count; i < length; i++) {
            field.put(i, (byte) ' ');
        }
        return true;
    }

    // A CHAR field's text read in place as the bridge reads it, up to its first zero byte and
    // without trailing blanks: the field is copied into `into`, the text's length returned.
    static int getTrimmed(ByteBuffer field, byte[] into) {
        int length = field.capacity();
        field.get(0, into, 0, length);
        int text = 0;
        while (text < length && into[text] != 0) {
            text++;
        }
        while (text > 0 && into[text - 1] == ' ') {
            text--;
        }
        return text;
    }

    /** The text of a CHAR value's bytes in the code page; null for a null array. */
    public static String value(byte[] bytes, String codePage) {
        return bytes == null ? null : new String(bytes, charset(codePage));
    }

    private static String firstUnencodable(String value, CharsetEncoder encoder) {
        for (int at = 0; at < value.length(); at = value.offsetByCodePoints(at, 1)) {
            int codePoint = value.codePointAt(at);
            if (!encoder.reset().canEncode(new String(Character.toChars(codePoint)))) {
                return String.format("U+%04X at index %d", codePoint, at);
            }
        }
        return "at an unknown index";
    }

    private static JRfcJniException refused(String field, String why) {
        return new JRfcJniException("IllegalArgument2", 1,
                new String[] {"{String value} of " + field + ": " + why});
    }
}
