package com.tarvik.zyrel.adapters.tuk.kfs;

import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.valueElement;

/**
 * The business service request of a control area: what the document asks for. Written in the
 * OAGIS 7 form, each field both as text and as value attribute:
 * {@code <BSR><VERB value="SHOW">SHOW</VERB><NOUN value="SHIPMENT">SHIPMENT</NOUN>
 * <REVISION value="005">005</REVISION></BSR>}; an element with no text is read from its value
 * attribute.
 */
public final class VEXOOGSegBSR extends FlatSegment {

    static final SegmentLayout<VEXOOGSegBSR> LAYOUT = new SegmentLayout<>("BSR", 0, VEXOOGSegBSR::new,
            valueElement("VERB"), valueElement("NOUN"), valueElement("REVISION"));

    public VEXOOGSegBSR(String verb, String noun, String revision) {
        this(new String[] {verb, noun, revision});
    }

    private VEXOOGSegBSR(String[] values) {
        super(LAYOUT, values);
    }

    public String getVerb() {
        return value(0);
    }

    public String getNoun() {
        return value(1);
    }

    public String getRevision() {
        return value(2);
    }
}
