package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegSender extends VEXOOGSegment {
    public VEXOOGSegSender(String logicalID, String component, String task, String referenceID, String confirmation, String language, String codePage, String authID) {
        super(logicalID, component, task, referenceID, confirmation, language, codePage, authID);
    }

    public String getLogicalID() {
        return field(0, "getLogicalID");
    }

    public String getComponent() {
        return field(1, "getComponent");
    }

    public String getTask() {
        return field(2, "getTask");
    }

    public String getReferenceID() {
        return field(3, "getReferenceID");
    }

    public String getConfirmation() {
        return field(4, "getConfirmation");
    }

    public String getLanguage() {
        return field(5, "getLanguage");
    }

    public String getCodePage() {
        return field(6, "getCodePage");
    }

    public String getAuthID() {
        return field(7, "getAuthID");
    }
}
