package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * A message class for the binding's failure tests. Tests switch it, through its static fields,
 * into throwing from every method or returning null from every object-valued method, and read
 * back the arguments Java received.
 */
public class ZyrelMessage {
    /** Every method and the constructor throw IllegalStateException naming the method. */
    public static volatile boolean failing;
    /** Every method that returns a String or a message returns null. */
    public static volatile boolean nulls;
    /** The arguments of the last constructor and the last createReplyMsg call. */
    public static volatile String[] lastArguments;

    public ZyrelMessage(String sourceLogicalID, String msgType) {
        fail("<init>");
        lastArguments = new String[] {sourceLogicalID, msgType};
    }

    private static void fail(String method) {
        if (failing) throw new IllegalStateException(method + " failed");
    }

    private static String text(String method) {
        fail(method);
        return nulls ? null : method;
    }

    private static int number(String method) {
        fail(method);
        return 7;
    }

    public ZyrelMessage createReplyMsg(String s1, String s2, String s3, String s4, String s5) {
        fail("createReplyMsg");
        lastArguments = new String[] {s1, s2, s3, s4, s5};
        return nulls ? null : new ZyrelMessage("reply", "reply");
    }

    public String createXMLZyrelMsg() { return text("createXMLZyrelMsg"); }
    public String getAckRequested() { return text("getAckRequested"); }
    public int getAckRequestedIntValue() { return number("getAckRequestedIntValue"); }
    public String getBodyCategory() { return text("getBodyCategory"); }
    public String getBodyData() { return text("getBodyData"); }
    public String getBodySecondaryType() { return text("getBodySecondaryType"); }
    public String getBodyType() { return text("getBodyType"); }
    public String getCorrelationID() { return text("getCorrelationID"); }
    public String getDefaultUniqueID() { return text("getDefaultUniqueID"); }
    public String getDeliveryCategory() { return text("getDeliveryCategory"); }
    public String getDestinationLogicalID() { return text("getDestinationLogicalID"); }
    public boolean getEncryptionStatus() { return number("getEncryptionStatus") != 0; }
    public long getExpirationTimeStamp() { return number("getExpirationTimeStamp"); }
    public String getGroupStatus() { return text("getGroupStatus"); }
    public String getMsgHeaderVersion() { return text("getMsgHeaderVersion"); }
    public long getMsgSize() { return number("getMsgSize"); }
    public String getMsgType() { return text("getMsgType"); }
    public String getProcessingCategory() { return text("getProcessingCategory"); }
    public String getPublicationTopic() { return text("getPublicationTopic"); }
    public String getQosPolicy() { return text("getQosPolicy"); }
    public String getRespondToLogicalID() { return text("getRespondToLogicalID"); }
    public String getSessionID() { return text("getSessionID"); }
    public String getSourceLogicalID() { return text("getSourceLogicalID"); }
    public long getTimeStamp() { return number("getTimeStamp"); }
    public String getTransactionID() { return text("getTransactionID"); }
    public String getUniqueMsgID() { return text("getUniqueMsgID"); }
    public String getUserArea() { return text("getUserArea"); }
    public void parseXMLToAttrib(String xml) { fail("parseXMLToAttrib"); }
    public void setAckRequested(String v) { fail("setAckRequested"); }
    public void setAckRequestedIntValue(int v) { fail("setAckRequestedIntValue"); }
    public void setBodyCategory(String v) { fail("setBodyCategory"); }
    public void setBodyData(String v) { fail("setBodyData"); }
    public void setBodySecondaryType(String v) { fail("setBodySecondaryType"); }
    public void setBodyType(String v) { fail("setBodyType"); }
    public void setCorrelationID(String v) { fail("setCorrelationID"); }
    public void setDeliveryCategory(String v) { fail("setDeliveryCategory"); }
    public void setDestinationLogicalID(String v) { fail("setDestinationLogicalID"); }
    public void setEncryptionStatus(boolean v) { fail("setEncryptionStatus"); }
    public void setExpirationTimeStamp(long v) { fail("setExpirationTimeStamp"); }
    public void setGroupStatus(String v) { fail("setGroupStatus"); }
    public void setMsgHeaderVersion(String v) { fail("setMsgHeaderVersion"); }
    public void setMsgSize(long v) { fail("setMsgSize"); }
    public void setMsgType(String v) { fail("setMsgType"); }
    public void setProcessingCategory(String v) { fail("setProcessingCategory"); }
    public void setPublicationTopic(String v) { fail("setPublicationTopic"); }
    public void setQosPolicy(String v) { fail("setQosPolicy"); }
    public void setRespondToLogicalID(String v) { fail("setRespondToLogicalID"); }
    public void setSessionID(String v) { fail("setSessionID"); }
    public void setSourceLogicalID(String v) { fail("setSourceLogicalID"); }
    public void setTimeStamp(long v) { fail("setTimeStamp"); }
    public void setTransactionID(String v) { fail("setTransactionID"); }
    public void setUniqueMsgID(String v) { fail("setUniqueMsgID"); }
    public void setUserArea(String v) { fail("setUserArea"); }
}
