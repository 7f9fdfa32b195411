package com.tarvik.zyrel.adapters.tuk.kfs;

import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.attribute;
import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.element;

/**
 * An OAG QUANTITY segment. Written as
 * {@code <QUANTITY qualifier=".."><VALUE/><NUMOFDEC/><SIGN/><UOM/></QUANTITY>}; the qualifier tells
 * quantities apart.
 */
public final class VEXOOGSegQuantity extends FlatSegment {

    static final SegmentLayout<VEXOOGSegQuantity> LAYOUT = new SegmentLayout<>("QUANTITY", 1, VEXOOGSegQuantity::new,
            attribute("qualifier"), element("VALUE"), element("NUMOFDEC", "0"), element("SIGN", "+"),
            element("UOM"));

    public VEXOOGSegQuantity(String qualifier, String value, String numOfDec, String sign, String uom) {
        this(new String[] {qualifier, value, numOfDec, sign, uom});
    }

    private VEXOOGSegQuantity(String[] values) {
        super(LAYOUT, values);
    }

    public String getQualifier() {
        return value(0);
    }

    public String getValue() {
        return value(1);
    }

    public String getNumOfDec() {
        return value(2);
    }

    public String getSign() {
        return value(3);
    }

    public String getUOM() {
        return value(4);
    }
}
