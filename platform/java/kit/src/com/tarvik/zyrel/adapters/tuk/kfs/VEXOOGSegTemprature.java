package com.tarvik.zyrel.adapters.tuk.kfs;

import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.attribute;
import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.element;

/**
 * An OAG TEMPRATURE segment (spelled so in OAG documents). Written as
 * {@code <TEMPRATURE qualifier=".." type=".."><VALUE/><NUMOFDEC/><SIGN/></TEMPRATURE>}; qualifier
 * and type tell temperatures apart.
 */
public final class VEXOOGSegTemprature extends MeasuredSegment {

    static final SegmentLayout<VEXOOGSegTemprature> LAYOUT = new SegmentLayout<>("TEMPRATURE", 2, VEXOOGSegTemprature::new,
            attribute("qualifier"), attribute("type"), element("VALUE"), element("NUMOFDEC", "0"),
            element("SIGN", "+"));

    public VEXOOGSegTemprature(String qualifier, String type, String value, String numOfDec, String sign) {
        this(new String[] {qualifier, type, value, numOfDec, sign});
    }

    private VEXOOGSegTemprature(String[] values) {
        super(LAYOUT, values);
    }
}
