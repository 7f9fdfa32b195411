package com.tarvik.zyrel.adapters.tuk.kfs;

import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.element;

/**
 * The SENDER of a control area: who sent the document and what it wants back. Written as
 * {@code <SENDER><LOGICALID/><COMPONENT/><TASK/><REFERENCEID/><CONFIRMATION/><LANGUAGE/>
 * <CODEPAGE/><AUTHID/></SENDER>}. CONFIRMATION is 0 (no confirmation wanted), 1 (only on error)
 * or 2 (always).
 */
public final class VEXOOGSegSender extends FlatSegment {

    static final SegmentLayout<VEXOOGSegSender> LAYOUT = new SegmentLayout<>("SENDER", 0, VEXOOGSegSender::new,
            element("LOGICALID"), element("COMPONENT"), element("TASK"), element("REFERENCEID"),
            element("CONFIRMATION"), element("LANGUAGE"), element("CODEPAGE"), element("AUTHID"));

    public VEXOOGSegSender(String logicalId, String component, String task, String referenceId,
            String confirmation, String language, String codepage, String authId) {
        this(new String[] {logicalId, component, task, referenceId, confirmation, language, codepage, authId});
    }

    private VEXOOGSegSender(String[] values) {
        super(LAYOUT, values);
    }

    public String getLogicalID() {
        return value(0);
    }

    public String getComponent() {
        return value(1);
    }

    public String getTask() {
        return value(2);
    }

    public String getReferenceID() {
        return value(3);
    }

    public String getConfirmation() {
        return value(4);
    }

    public String getLanguage() {
        return value(5);
    }

    public String getCodePage() {
        return value(6);
    }

    public String getAuthID() {
        return value(7);
    }
}
