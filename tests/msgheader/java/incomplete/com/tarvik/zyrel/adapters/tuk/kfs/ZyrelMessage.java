package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * A message class that stops short of what the binding needs: it has every method the binding
 * resolves before getQosPolicy, and no getQosPolicy.
 */
public class ZyrelMessage {
    public ZyrelMessage(String sourceLogicalID, String msgType) {}
    public ZyrelMessage createReplyMsg(String s1, String s2, String s3, String s4, String s5) { return this; }
    public String createXMLZyrelMsg() { return ""; }
    public String getAckRequested() { return ""; }
    public int getAckRequestedIntValue() { return 0; }
    public String getBodyCategory() { return ""; }
    public String getBodyData() { return ""; }
    public String getBodySecondaryType() { return ""; }
    public String getBodyType() { return ""; }
    public String getCorrelationID() { return ""; }
    public String getDefaultUniqueID() { return ""; }
    public String getDeliveryCategory() { return ""; }
    public String getDestinationLogicalID() { return ""; }
    public boolean getEncryptionStatus() { return false; }
    public long getExpirationTimeStamp() { return 0; }
    public String getGroupStatus() { return ""; }
    public String getMsgHeaderVersion() { return ""; }
    public long getMsgSize() { return 0; }
    public String getMsgType() { return ""; }
    public String getProcessingCategory() { return ""; }
    public String getPublicationTopic() { return ""; }
}
