package com.tarvik.zyrel.adapters.tuk.kfs;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Instant;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.function.Function;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class ZyrelMessageTest {

    private static final String STRING = "Ljava/lang/String;";
    private static final String[] STRING_FIELDS = {
        "AckRequested", "BodyCategory", "BodyData", "BodySecondaryType", "BodyType",
        "CorrelationID", "DeliveryCategory", "DestinationLogicalID", "GroupStatus",
        "MsgHeaderVersion", "MsgType", "ProcessingCategory", "PublicationTopic", "QosPolicy",
        "RespondToLogicalID", "SessionID", "SourceLogicalID", "TransactionID", "UniqueMsgID",
        "UserArea",
    };

    @TempDir
    static Path secrets;

    @Test
    void offersExactlyTheMethodsTheCBindingLooksUp() throws NoSuchMethodException {
        Set<String> expected = new HashSet<>();
        for (String field : STRING_FIELDS) {
            expected.add("get" + field + "()" + STRING);
            expected.add("set" + field + "(" + STRING + ")V");
        }
        expected.addAll(Set.of(
                "createReplyMsg(" + STRING.repeat(5) + ")Lcom/tarvik/zyrel/adapters/tuk/kfs/ZyrelMessage;",
                "createXMLZyrelMsg()" + STRING,
                "parseXMLToAttrib(" + STRING + ")V",
                "getDefaultUniqueID()" + STRING,
                "getAckRequestedIntValue()I", "setAckRequestedIntValue(I)V",
                "getEncryptionStatus()Z", "setEncryptionStatus(Z)V",
                "getExpirationTimeStamp()J", "setExpirationTimeStamp(J)V",
                "getMsgSize()J", "setMsgSize(J)V",
                "getTimeStamp()J", "setTimeStamp(J)V"));
        assertEquals(54, expected.size());

        assertEquals(expected, JniSignatures.publicMethods(ZyrelMessage.class));

        assertTrue(Modifier.isPublic(ZyrelMessage.class.getConstructor(String.class, String.class).getModifiers()));
        assertTrue(Modifier.isPublic(ZMCINIT.class.getModifiers()));
    }

    @Test
    void newMessageHasDocumentedDefaults() throws Exception {
        long before = Instant.now().getEpochSecond();
        ZyrelMessage message = new ZyrelMessage("crm", "order");
        long after = Instant.now().getEpochSecond();

        Map<String, Object> values = snapshot(message);
        assertTrue((Long) values.remove("getTimeStamp") >= before);
        assertTrue(message.getTimeStamp() <= after);
        assertEquals(message.getDefaultUniqueID(), values.remove("getUniqueMsgID"));
        assertTrue(values.remove("getDefaultUniqueID").toString()
                .matches("\\p{XDigit}{8}-\\p{XDigit}{4}-\\p{XDigit}{4}-\\p{XDigit}{4}-\\p{XDigit}{12}"));
        Map<String, Object> expected = new TreeMap<>(Map.of(
                "getSourceLogicalID", "crm", "getMsgType", "order", "getMsgHeaderVersion", "1.0",
                "getExpirationTimeStamp", 0L, "getMsgSize", 0L, "getEncryptionStatus", false,
                "getAckRequestedIntValue", 0));
        for (String field : STRING_FIELDS) {
            expected.putIfAbsent("get" + field, null);
        }
        expected.remove("getUniqueMsgID");
        assertEquals(expected, values);

        message.setUniqueMsgID("m-1");
        assertEquals("m-1", message.getUniqueMsgID());
        message.setUniqueMsgID(null);
        assertEquals(message.getDefaultUniqueID(), message.getUniqueMsgID());
    }

    @Test
    void defaultUniqueIdsDiffer() {
        int count = 10_000;
        Set<String> ids = Stream.generate(() -> new ZyrelMessage(null, null).getDefaultUniqueID())
                .limit(count).collect(Collectors.toSet());
        assertEquals(count, ids.size());
    }

    @Test
    void ackRequestedIntValueIsADecimalViewOfTheText() {
        ZyrelMessage message = new ZyrelMessage(null, null);
        message.setAckRequestedIntValue(-7);
        assertEquals("-7", message.getAckRequested());
        message.setAckRequested("12");
        assertEquals(12, message.getAckRequestedIntValue());
        message.setAckRequested("");
        assertEquals(0, message.getAckRequestedIntValue());
        message.setAckRequested("always");
        IllegalStateException refused = assertThrows(IllegalStateException.class, message::getAckRequestedIntValue);
        assertTrue(refused.getMessage().contains("<always>"), refused.getMessage());
    }

    static Stream<Arguments> fieldValues() {
        Function<String, String> markup =
                field -> " <a href=\"x\">&amp; ]]> '" + field + "'\r\n\t \u00E9 \u4E2D \uD83D\uDE00 ";
        Function<String, String> notXml = field -> "\u0001\u001e\uFFFE\uD800 " + field + " \uDC00";
        Function<String, String> nulls = field -> null;
        Function<String, String> empty = field -> "";
        return Stream.of(
                Arguments.of("null texts, smallest long", nulls, Long.MIN_VALUE, false),
                Arguments.of("empty texts, largest long", empty, Long.MAX_VALUE, true),
                Arguments.of("markup, whitespace, non-ASCII", markup, -1L, true),
                Arguments.of("characters XML cannot carry", notXml, 1L << 32 | 7, false));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("fieldValues")
    void xmlRoundTripKeepsEveryField(String name, Function<String, String> text, long number, boolean truth)
            throws Exception {
        ZyrelMessage original = new ZyrelMessage("crm", "order");
        fill(original, text, number, truth);
        ZyrelMessage copy = new ZyrelMessage("stale", "stale");
        fill(copy, field -> "stale " + field, 42, !truth);

        String xml = original.createXMLZyrelMsg();
        copy.parseXMLToAttrib(xml);

        assertEquals(snapshot(original), snapshot(copy));
        assertEquals(xml, copy.createXMLZyrelMsg());
    }

    static Stream<Arguments> replies() {
        return Stream.of(
                Arguments.of("defaults", "crm.replies", "m-1", new String[5],
                        new String[] {"erp", "order", null, null, null, "crm.replies"}),
                Arguments.of("given, no respond-to", "", null, new String[] {"billing", "ack", "xml", "b2b", "<ok/>"},
                        new String[] {"billing", "ack", "xml", "b2b", "<ok/>", "crm"}));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("replies")
    void replyAnswersTheMessage(String name, String respondTo, String uniqueMsgID, String[] arguments,
            String[] expected) throws Exception {
        ZyrelMessage request = new ZyrelMessage("crm", "order");
        request.setDestinationLogicalID("erp");
        request.setRespondToLogicalID(respondTo);
        request.setUniqueMsgID(uniqueMsgID);
        request.setSessionID("s-1");
        request.setTransactionID("t-1");
        request.setQosPolicy("once");
        Map<String, Object> requestBefore = snapshot(request);

        ZyrelMessage reply =
                request.createReplyMsg(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]);

        assertEquals(requestBefore, snapshot(request));
        assertEquals(expected[0], reply.getSourceLogicalID());
        assertEquals(expected[1], reply.getMsgType());
        assertEquals(expected[2], reply.getBodyType());
        assertEquals(expected[3], reply.getBodyCategory());
        assertEquals(expected[4], reply.getBodyData());
        assertEquals(expected[5], reply.getDestinationLogicalID());
        assertEquals(request.getUniqueMsgID(), reply.getCorrelationID());
        assertEquals("s-1", reply.getSessionID());
        assertEquals("t-1", reply.getTransactionID());
        assertNull(reply.getQosPolicy());
        assertNotEquals(request.getDefaultUniqueID(), reply.getDefaultUniqueID());
        assertEquals(reply.getDefaultUniqueID(), reply.getUniqueMsgID());
    }

    /** A message text that changes bodyType before the given elements. */
    private static String changing(String elements) {
        return "<ZyrelMessage><bodyType>changed</bodyType>" + elements + "</ZyrelMessage>";
    }

    static Stream<Arguments> refusedTexts() throws IOException {
        Path secret = Files.writeString(secrets.resolve("secret.txt"), "SECRET-CONTENT");
        String uri = secret.toUri().toString();
        return Stream.of(
                Arguments.of("empty text", "", "malformed at line 1"),
                Arguments.of("unclosed root", "<ZyrelMessage><bodyType>changed</bodyType>", "malformed"),
                Arguments.of("external entity", "<!DOCTYPE ZyrelMessage [<!ENTITY x SYSTEM \"" + uri + "\">]>"
                        + changing("<bodyData>&x;</bodyData>"), "DOCTYPE"),
                Arguments.of("external DTD", "<!DOCTYPE ZyrelMessage SYSTEM \"" + uri + "\">" + changing(""),
                        "DOCTYPE"),
                Arguments.of("entity expansion", "<!DOCTYPE z [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                        + changing("<bodyData>&b;</bodyData>"), "DOCTYPE"),
                Arguments.of("XInclude", changing("<bodyData><xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\""
                        + " href=\"" + uri + "\" parse=\"text\"/></bodyData>"), "<bodyData> may hold only text"),
                Arguments.of("other root", "<Message><bodyType>changed</bodyType></Message>", "root element <Message>"),
                Arguments.of("unknown element", changing("<colour>red</colour>"), "unknown element <colour>"),
                Arguments.of("repeated element", changing("<bodyType>again</bodyType>"),
                        "repeats the element <bodyType>"),
                Arguments.of("not a number", changing("<msgSize>12kB</msgSize>"),
                        "<msgSize> must hold a whole number, not <12kB>"),
                Arguments.of("number too large", changing("<timeStamp>9223372036854775808</timeStamp>"),
                        "<timeStamp> must hold a whole number"),
                Arguments.of("nil number", changing("<msgSize nil=\"true\"/>"), "<msgSize> cannot be nil"),
                Arguments.of("nil with text", changing("<bodyData nil=\"true\">x</bodyData>"),
                        "cannot be nil and hold text"),
                Arguments.of("not a truth value", changing("<encryptionStatus>yes</encryptionStatus>"),
                        "must hold true or false, not <yes>"),
                Arguments.of("unknown encoding", changing("<bodyData encoding=\"hex\">41</bodyData>"),
                        "encoding=\"hex\"; the only value allowed is \"base64\""),
                Arguments.of("invalid Base64", changing("<bodyData encoding=\"base64\">@@@</bodyData>"),
                        "<bodyData> holds invalid Base64"),
                Arguments.of("odd Base64 length", changing("<bodyData encoding=\"base64\">QQ==</bodyData>"),
                        "<bodyData> holds an odd number of bytes"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusedTexts")
    void parseRefusesBadTextAndChangesNothing(String name, String xml, String reason) throws Exception {
        ZyrelMessage message = new ZyrelMessage("crm", "order");
        Map<String, Object> before = snapshot(message);

        IllegalArgumentException refused = assertThrows(IllegalArgumentException.class,
                () -> message.parseXMLToAttrib(xml));

        assertTrue(refused.toString().startsWith("java.lang.IllegalArgumentException: Message XML"),
                refused.toString());
        assertTrue(refused.getMessage().contains(reason), refused.getMessage());
        assertEquals(before, snapshot(message));
    }

    @Test
    void parseRefusesNull() {
        NullPointerException refused = assertThrows(NullPointerException.class,
                () -> new ZyrelMessage(null, null).parseXMLToAttrib(null));
        assertTrue(refused.getMessage().contains("parseXMLToAttrib"), refused.getMessage());
    }

    @Test
    void parseTakesOnlyTheFieldsItFinds() {
        ZyrelMessage message = new ZyrelMessage("crm", "order");
        message.parseXMLToAttrib("<ZyrelMessage>\n  <!-- partial -->\n  <msgType><![CDATA[a<b]]></msgType>\n"
                + "  <bodyData nil=\"true\"/>\n  <userArea/>\n</ZyrelMessage>");
        assertEquals("crm", message.getSourceLogicalID());
        assertEquals("a<b", message.getMsgType());
        assertNull(message.getBodyData());
        assertEquals("", message.getUserArea());
    }

    /** Sets every field through its setter; the int setter is a view of ackRequested, set as text. */
    private static void fill(ZyrelMessage message, Function<String, String> text, long number, boolean truth)
            throws ReflectiveOperationException {
        for (Method setter : ZyrelMessage.class.getDeclaredMethods()) {
            if (!setter.getName().startsWith("set")) {
                continue;
            }
            Class<?> type = setter.getParameterTypes()[0];
            if (type == String.class) {
                setter.invoke(message, text.apply(setter.getName().substring(3)));
            } else if (type == long.class) {
                setter.invoke(message, number);
            } else if (type == boolean.class) {
                setter.invoke(message, truth);
            }
        }
    }

    /** What every getter reports, or the class of what it throws. */
    private static Map<String, Object> snapshot(ZyrelMessage message) throws IllegalAccessException {
        Map<String, Object> values = new TreeMap<>();
        for (Method getter : ZyrelMessage.class.getDeclaredMethods()) {
            if (getter.getName().startsWith("get") && Modifier.isPublic(getter.getModifiers())) {
                try {
                    values.put(getter.getName(), getter.invoke(message));
                } catch (InvocationTargetException e) {
                    values.put(getter.getName(), e.getCause().getClass());
                }
            }
        }
        return values;
    }
}
