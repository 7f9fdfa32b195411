package com.tarvik.zyrel.adapters.tuk.kfs;

import java.io.StringWriter;
import java.nio.ByteBuffer;
import java.time.Instant;
import java.util.Base64;
import java.util.EnumMap;
import java.util.EnumSet;
import java.util.Map;
import java.util.Objects;
import java.util.Set;
import java.util.UUID;
import java.util.function.Function;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import javax.xml.transform.OutputKeys;
import javax.xml.transform.TransformerException;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.dom.DOMSource;
import javax.xml.transform.stream.StreamResult;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

/**
 * The header of an adapter message: who sent it, to whom, what it carries and how it is to be
 * delivered. C programs reach every public method through the message header's C binding, which
 * looks the methods up by name and JNI signature; names, argument and result types are therefore
 * fixed.
 *
 * <h2>Fields and their defaults</h2>
 *
 * <table>
 * <caption>Header fields</caption>
 * <tr><th>Field</th><th>Type</th><th>Value of a new message</th></tr>
 * <tr><td>defaultUniqueID</td><td>String, read-only</td><td>a random UUID text, new for every
 *     message</td></tr>
 * <tr><td>uniqueMsgID</td><td>String</td><td>not set: the getter reports defaultUniqueID</td></tr>
 * <tr><td>sourceLogicalID, msgType</td><td>String</td><td>the constructor's arguments</td></tr>
 * <tr><td>msgHeaderVersion</td><td>String</td><td>{@value #MSG_HEADER_VERSION}</td></tr>
 * <tr><td>timeStamp</td><td>long</td><td>the creation time in seconds since 1970-01-01 UTC</td></tr>
 * <tr><td>expirationTimeStamp</td><td>long</td><td>0: the message does not expire</td></tr>
 * <tr><td>msgSize</td><td>long</td><td>0 (set by the sender; never computed)</td></tr>
 * <tr><td>encryptionStatus</td><td>boolean</td><td>false</td></tr>
 * <tr><td>ackRequested</td><td>String</td><td>null (its int view is 0)</td></tr>
 * <tr><td>all other String fields</td><td>String</td><td>null</td></tr>
 * </table>
 *
 * <p>The other String fields are bodyCategory, bodyData, bodySecondaryType, bodyType,
 * correlationID, deliveryCategory, destinationLogicalID, groupStatus, processingCategory,
 * publicationTopic, qosPolicy, respondToLogicalID, sessionID, transactionID and userArea. Setters
 * store what they are given, null and the empty string included, and the getters report it back.
 *
 * <p><b>Unique IDs.</b> Every message is born with a default unique ID. It serves as the unique
 * message ID until {@link #setUniqueMsgID} stores another one; {@code setUniqueMsgID(null)}
 * returns to the default, so {@link #getUniqueMsgID} never reports null.
 *
 * <p><b>Time stamps</b> count seconds since 1970-01-01 UTC, not milliseconds: the C binding hands
 * Java {@code long} values to C as 32-bit integers, and seconds stay exact there until 2038.
 *
 * <p><b>Acknowledgement.</b> ackRequested is one value with two views. The String view is the value
 * itself. The int view reads it as a decimal number: null or empty is 0, other text that is not a
 * number makes {@link #getAckRequestedIntValue} throw; {@link #setAckRequestedIntValue} stores the
 * number's decimal text.
 *
 * <p><b>Replies.</b> {@link #createReplyMsg} makes a new, independent message that answers this one;
 * its documentation tells which fields it takes from where.
 *
 * <p><b>XML form.</b> {@link #createXMLZyrelMsg} writes every field, and
 * {@link #parseXMLToAttrib} reads that text back, so a round trip loses nothing:
 * <pre>{@code
 * <ZyrelMessage><defaultUniqueID>3f2a...</defaultUniqueID><ackRequested nil="true"/>
 *   <bodyType/><bodyData encoding="base64">ACAAAQ==</bodyData>...<timeStamp>1700000000</timeStamp>
 * </ZyrelMessage>
 * }</pre>
 * One element per field, named after it. A null value is an empty element with {@code nil="true"};
 * an empty String is an empty element without it. Numbers are decimal, truth values
 * {@code true}/{@code false}. A text holding characters that XML 1.0 cannot carry (control
 * characters other than tab, line feed and carriage return, unpaired surrogates, U+FFFE, U+FFFF)
 * is written as the Base64 of its UTF-16BE code units, marked {@code encoding="base64"}.
 *
 * <p>A message is not safe for use by several threads at once; the C binding uses each message on
 * the thread that created it.
 */
public class ZyrelMessage {

    /** The header version of every new message. */
    public static final String MSG_HEADER_VERSION = "1.0";

    private static final String ROOT = "ZyrelMessage";
    private static final String NIL = "nil";
    private static final String ENCODING = "encoding";
    private static final String BASE64 = "base64";

    /** How a field's value is written as XML text and read back. */
    private enum Kind {
        TEXT(true, "text", text -> text),
        REQUIRED_TEXT(false, "text", text -> text),
        WHOLE_NUMBER(false, "a whole number", Long::parseLong),
        TRUTH_VALUE(false, "true or false", ZyrelMessage::parseTruthValue);

        final boolean nullable;
        final String expected;
        /** Reads a value from its text; throws IllegalArgumentException when it is not one. */
        final Function<String, Object> decode;

        Kind(boolean nullable, String expected, Function<String, Object> decode) {
            this.nullable = nullable;
            this.expected = expected;
            this.decode = decode;
        }
    }

    /** Every stored header field, in the order of the XML form; the element name is the field's. */
    private enum Field {
        DEFAULT_UNIQUE_ID("defaultUniqueID", Kind.REQUIRED_TEXT),
        ACK_REQUESTED("ackRequested", Kind.TEXT),
        BODY_CATEGORY("bodyCategory", Kind.TEXT),
        BODY_DATA("bodyData", Kind.TEXT),
        BODY_SECONDARY_TYPE("bodySecondaryType", Kind.TEXT),
        BODY_TYPE("bodyType", Kind.TEXT),
        CORRELATION_ID("correlationID", Kind.TEXT),
        DELIVERY_CATEGORY("deliveryCategory", Kind.TEXT),
        DESTINATION_LOGICAL_ID("destinationLogicalID", Kind.TEXT),
        ENCRYPTION_STATUS("encryptionStatus", Kind.TRUTH_VALUE),
        EXPIRATION_TIME_STAMP("expirationTimeStamp", Kind.WHOLE_NUMBER),
        GROUP_STATUS("groupStatus", Kind.TEXT),
        MSG_HEADER_VERSION("msgHeaderVersion", Kind.TEXT),
        MSG_SIZE("msgSize", Kind.WHOLE_NUMBER),
        MSG_TYPE("msgType", Kind.TEXT),
        PROCESSING_CATEGORY("processingCategory", Kind.TEXT),
        PUBLICATION_TOPIC("publicationTopic", Kind.TEXT),
        QOS_POLICY("qosPolicy", Kind.TEXT),
        RESPOND_TO_LOGICAL_ID("respondToLogicalID", Kind.TEXT),
        SESSION_ID("sessionID", Kind.TEXT),
        SOURCE_LOGICAL_ID("sourceLogicalID", Kind.TEXT),
        TIME_STAMP("timeStamp", Kind.WHOLE_NUMBER),
        TRANSACTION_ID("transactionID", Kind.TEXT),
        UNIQUE_MSG_ID("uniqueMsgID", Kind.TEXT),
        USER_AREA("userArea", Kind.TEXT);

        private static final Map<String, Field> BY_ELEMENT = Stream.of(values())
                .collect(Collectors.toMap(field -> field.element, Function.identity()));

        final String element;
        final Kind kind;

        Field(String element, Kind kind) {
            this.element = element;
            this.kind = kind;
        }

        static Field named(String element) {
            Field field = BY_ELEMENT.get(element);
            if (field == null) {
                throw new IllegalArgumentException("Message XML has an unknown element <" + element + ">");
            }
            return field;
        }

        Element toElement(Document document, Object value) {
            Element written = document.createElement(element);
            if (value == null) {
                written.setAttribute(NIL, "true");
                return written;
            }
            String text = value.toString();
            if (SafeXml.isXmlText(text)) {
                written.setTextContent(text);
            } else {
                written.setAttribute(ENCODING, BASE64);
                written.setTextContent(toBase64(text));
            }
            return written;
        }

        Object fromElement(Element source) {
            String text = textOf(source);
            if (hasAttribute(source, NIL, "true")) {
                if (!kind.nullable || !text.isEmpty()) {
                    throw invalid(kind.nullable ? "cannot be nil and hold text" : "cannot be nil", null);
                }
                return null;
            }
            if (hasAttribute(source, ENCODING, BASE64)) {
                text = fromBase64(text);
            }
            try {
                return kind.decode.apply(text);
            } catch (IllegalArgumentException e) {
                throw invalid("must hold " + kind.expected + ", not <" + text + ">", e);
            }
        }

        /** True when the attribute is present with the one value it may have. */
        private boolean hasAttribute(Element source, String name, String allowed) {
            if (!source.hasAttribute(name)) {
                return false;
            }
            if (!allowed.equals(source.getAttribute(name))) {
                throw invalid("has " + name + "=\"" + source.getAttribute(name)
                        + "\"; the only value allowed is \"" + allowed + "\"", null);
            }
            return true;
        }

        private String textOf(Element source) {
            StringBuilder text = new StringBuilder();
            for (Node node = source.getFirstChild(); node != null; node = node.getNextSibling()) {
                switch (node.getNodeType()) {
                    case Node.TEXT_NODE, Node.CDATA_SECTION_NODE -> text.append(node.getNodeValue());
                    case Node.COMMENT_NODE, Node.PROCESSING_INSTRUCTION_NODE -> { }
                    default -> throw invalid("may hold only text", null);
                }
            }
            return text.toString();
        }

        private String fromBase64(String text) {
            byte[] bytes;
            try {
                bytes = Base64.getDecoder().decode(text);
            } catch (IllegalArgumentException e) {
                throw invalid("holds invalid Base64: " + e.getMessage(), e);
            }
            if (bytes.length % 2 != 0) {
                throw invalid("holds an odd number of bytes, not UTF-16 code units", null);
            }
            return ByteBuffer.wrap(bytes).asCharBuffer().toString();
        }

        private IllegalArgumentException invalid(String problem, Throwable cause) {
            return new IllegalArgumentException("Message XML: element <" + element + "> " + problem, cause);
        }
    }

    /** The stored fields; a missing or null entry is a null String. Replaced whole by a parse. */
    private EnumMap<Field, Object> values = new EnumMap<>(Field.class);

    /**
     * Makes a new message with a fresh default unique ID, stamped with the current time.
     *
     * @param sourceLogicalID the logical ID of the sender, or null
     * @param msgType the message type, or null
     */
    public ZyrelMessage(String sourceLogicalID, String msgType) {
        values.put(Field.DEFAULT_UNIQUE_ID, UUID.randomUUID().toString());
        values.put(Field.SOURCE_LOGICAL_ID, sourceLogicalID);
        values.put(Field.MSG_TYPE, msgType);
        values.put(Field.MSG_HEADER_VERSION, MSG_HEADER_VERSION);
        values.put(Field.TIME_STAMP, Instant.now().getEpochSecond());
        values.put(Field.EXPIRATION_TIME_STAMP, 0L);
        values.put(Field.MSG_SIZE, 0L);
        values.put(Field.ENCRYPTION_STATUS, Boolean.FALSE);
    }

    /**
     * Makes the reply to this message: a new, independent message with its own default unique ID
     * and time stamp, whose
     * <ul>
     * <li>correlation ID is this message's unique message ID;</li>
     * <li>destination is this message's respond-to logical ID or, when that is null or empty,
     *     its source logical ID;</li>
     * <li>session and transaction IDs are this message's;</li>
     * <li>remaining fields have the defaults of a new message, except those the arguments set.</li>
     * </ul>
     * A null argument leaves its field at the default named with it.
     *
     * @param sourceLogicalID the reply's sender; by default this message's destination
     * @param msgType the reply's message type; by default this message's type
     * @param bodyType the reply's body type; by default null
     * @param bodyCategory the reply's body category; by default null
     * @param bodyData the reply's body data; by default null
     * @return the reply
     */
    public ZyrelMessage createReplyMsg(String sourceLogicalID, String msgType, String bodyType,
            String bodyCategory, String bodyData) {
        ZyrelMessage reply = new ZyrelMessage(
                sourceLogicalID != null ? sourceLogicalID : getDestinationLogicalID(),
                msgType != null ? msgType : getMsgType());
        String respondTo = getRespondToLogicalID();
        reply.setDestinationLogicalID(
                respondTo == null || respondTo.isEmpty() ? getSourceLogicalID() : respondTo);
        reply.setCorrelationID(getUniqueMsgID());
        reply.setSessionID(getSessionID());
        reply.setTransactionID(getTransactionID());
        reply.setBodyType(bodyType);
        reply.setBodyCategory(bodyCategory);
        reply.setBodyData(bodyData);
        return reply;
    }

    /**
     * Writes every field of this message as XML text, in the form the class documentation shows.
     *
     * @return the XML text, without an XML declaration
     */
    public String createXMLZyrelMsg() {
        Document document = SafeXml.newDocument();
        Element root = document.createElement(ROOT);
        document.appendChild(root);
        for (Field field : Field.values()) {
            root.appendChild(field.toElement(document, values.get(field)));
        }
        try {
            StringWriter text = new StringWriter();
            var transformer = TransformerFactory.newInstance().newTransformer();
            transformer.setOutputProperty(OutputKeys.OMIT_XML_DECLARATION, "yes");
            transformer.transform(new DOMSource(document), new StreamResult(text));
            return text.toString();
        } catch (TransformerException e) {
            throw new IllegalStateException("Cannot write the message as XML: " + e.getMessage(), e);
        }
    }

    /**
     * Takes this message's fields from XML text in the form that {@link #createXMLZyrelMsg}
     * writes, the default unique ID included. Fields without an element keep their values, so a
     * text may carry only some fields. The text is refused as a whole, leaving this message
     * unchanged, when it is not well-formed, has a document type declaration, another root than
     * {@code ZyrelMessage}, an unknown or repeated element, or a value its field cannot take.
     *
     * @param xml the XML text
     * @throws NullPointerException when xml is null
     * @throws IllegalArgumentException when the text is refused; the message says why
     */
    public void parseXMLToAttrib(String xml) {
        Objects.requireNonNull(xml, "parseXMLToAttrib: the XML text is null");
        Element root = SafeXml.parse(xml, "Message XML").getDocumentElement();
        if (!ROOT.equals(root.getTagName())) {
            throw new IllegalArgumentException("Message XML has the root element <" + root.getTagName()
                    + ">; expected <" + ROOT + ">");
        }
        EnumMap<Field, Object> parsed = new EnumMap<>(values);
        Set<Field> seen = EnumSet.noneOf(Field.class);
        for (Node node = root.getFirstChild(); node != null; node = node.getNextSibling()) {
            if (node instanceof Element element) {
                Field field = Field.named(element.getTagName());
                if (!seen.add(field)) {
                    throw new IllegalArgumentException("Message XML repeats the element <"
                            + field.element + ">");
                }
                parsed.put(field, field.fromElement(element));
            }
        }
        values = parsed;
    }

    public String getAckRequested() {
        return text(Field.ACK_REQUESTED);
    }

    /**
     * The int view of ackRequested.
     *
     * @return 0 when ackRequested is null or empty, else its decimal value
     * @throws IllegalStateException when ackRequested is not a decimal int
     */
    public int getAckRequestedIntValue() {
        String ackRequested = getAckRequested();
        if (ackRequested == null || ackRequested.isEmpty()) {
            return 0;
        }
        try {
            return Integer.parseInt(ackRequested);
        } catch (NumberFormatException e) {
            throw new IllegalStateException("ackRequested <" + ackRequested
                    + "> is not a decimal int, so it has no int value", e);
        }
    }

    public String getBodyCategory() {
        return text(Field.BODY_CATEGORY);
    }

    public String getBodyData() {
        return text(Field.BODY_DATA);
    }

    public String getBodySecondaryType() {
        return text(Field.BODY_SECONDARY_TYPE);
    }

    public String getBodyType() {
        return text(Field.BODY_TYPE);
    }

    public String getCorrelationID() {
        return text(Field.CORRELATION_ID);
    }

    /** The unique ID generated for this message, which stands in until a unique message ID is set. */
    public String getDefaultUniqueID() {
        return text(Field.DEFAULT_UNIQUE_ID);
    }

    public String getDeliveryCategory() {
        return text(Field.DELIVERY_CATEGORY);
    }

    public String getDestinationLogicalID() {
        return text(Field.DESTINATION_LOGICAL_ID);
    }

    public boolean getEncryptionStatus() {
        return (Boolean) values.get(Field.ENCRYPTION_STATUS);
    }

    /** Seconds since 1970-01-01 UTC after which the message has expired; 0 when it never does. */
    public long getExpirationTimeStamp() {
        return number(Field.EXPIRATION_TIME_STAMP);
    }

    public String getGroupStatus() {
        return text(Field.GROUP_STATUS);
    }

    public String getMsgHeaderVersion() {
        return text(Field.MSG_HEADER_VERSION);
    }

    public long getMsgSize() {
        return number(Field.MSG_SIZE);
    }

    public String getMsgType() {
        return text(Field.MSG_TYPE);
    }

    public String getProcessingCategory() {
        return text(Field.PROCESSING_CATEGORY);
    }

    public String getPublicationTopic() {
        return text(Field.PUBLICATION_TOPIC);
    }

    public String getQosPolicy() {
        return text(Field.QOS_POLICY);
    }

    public String getRespondToLogicalID() {
        return text(Field.RESPOND_TO_LOGICAL_ID);
    }

    public String getSessionID() {
        return text(Field.SESSION_ID);
    }

    public String getSourceLogicalID() {
        return text(Field.SOURCE_LOGICAL_ID);
    }

    /** Seconds since 1970-01-01 UTC; the creation time unless set. */
    public long getTimeStamp() {
        return number(Field.TIME_STAMP);
    }

    public String getTransactionID() {
        return text(Field.TRANSACTION_ID);
    }

    /** The unique message ID set last, or the default unique ID when none is set. */
    public String getUniqueMsgID() {
        String uniqueMsgID = text(Field.UNIQUE_MSG_ID);
        return uniqueMsgID != null ? uniqueMsgID : getDefaultUniqueID();
    }

    public String getUserArea() {
        return text(Field.USER_AREA);
    }

    public void setAckRequested(String newValue) {
        values.put(Field.ACK_REQUESTED, newValue);
    }

    /** Stores the decimal text of newValue as ackRequested. */
    public void setAckRequestedIntValue(int newValue) {
        setAckRequested(Integer.toString(newValue));
    }

    public void setBodyCategory(String newValue) {
        values.put(Field.BODY_CATEGORY, newValue);
    }

    public void setBodyData(String newValue) {
        values.put(Field.BODY_DATA, newValue);
    }

    public void setBodySecondaryType(String newValue) {
        values.put(Field.BODY_SECONDARY_TYPE, newValue);
    }

    public void setBodyType(String newValue) {
        values.put(Field.BODY_TYPE, newValue);
    }

    public void setCorrelationID(String newValue) {
        values.put(Field.CORRELATION_ID, newValue);
    }

    public void setDeliveryCategory(String newValue) {
        values.put(Field.DELIVERY_CATEGORY, newValue);
    }

    public void setDestinationLogicalID(String newValue) {
        values.put(Field.DESTINATION_LOGICAL_ID, newValue);
    }

    public void setEncryptionStatus(boolean newValue) {
        values.put(Field.ENCRYPTION_STATUS, newValue);
    }

    public void setExpirationTimeStamp(long newValue) {
        values.put(Field.EXPIRATION_TIME_STAMP, newValue);
    }

    public void setGroupStatus(String newValue) {
        values.put(Field.GROUP_STATUS, newValue);
    }

    public void setMsgHeaderVersion(String newValue) {
        values.put(Field.MSG_HEADER_VERSION, newValue);
    }

    public void setMsgSize(long newValue) {
        values.put(Field.MSG_SIZE, newValue);
    }

    public void setMsgType(String newValue) {
        values.put(Field.MSG_TYPE, newValue);
    }

    public void setProcessingCategory(String newValue) {
        values.put(Field.PROCESSING_CATEGORY, newValue);
    }

    public void setPublicationTopic(String newValue) {
        values.put(Field.PUBLICATION_TOPIC, newValue);
    }

    public void setQosPolicy(String newValue) {
        values.put(Field.QOS_POLICY, newValue);
    }

    public void setRespondToLogicalID(String newValue) {
        values.put(Field.RESPOND_TO_LOGICAL_ID, newValue);
    }

    public void setSessionID(String newValue) {
        values.put(Field.SESSION_ID, newValue);
    }

    public void setSourceLogicalID(String newValue) {
        values.put(Field.SOURCE_LOGICAL_ID, newValue);
    }

    public void setTimeStamp(long newValue) {
        values.put(Field.TIME_STAMP, newValue);
    }

    public void setTransactionID(String newValue) {
        values.put(Field.TRANSACTION_ID, newValue);
    }

    /** Stores the unique message ID; null returns to the default unique ID. */
    public void setUniqueMsgID(String newValue) {
        values.put(Field.UNIQUE_MSG_ID, newValue);
    }

    public void setUserArea(String newValue) {
        values.put(Field.USER_AREA, newValue);
    }

    private String text(Field field) {
        return (String) values.get(field);
    }

    private long number(Field field) {
        return (Long) values.get(field);
    }

    private static Boolean parseTruthValue(String text) {
        return switch (text) {
            case "true" -> Boolean.TRUE;
            case "false" -> Boolean.FALSE;
            default -> throw new IllegalArgumentException("not a truth value: " + text);
        };
    }

    /** Base64 of the UTF-16BE code units, which keeps even unpaired surrogates. */
    private static String toBase64(String text) {
        ByteBuffer bytes = ByteBuffer.allocate(2 * text.length());
        bytes.asCharBuffer().put(text);
        return Base64.getEncoder().encodeToString(bytes.array());
    }
}
