package com.tarvik.zyrel.adapters.tuk.kfs;

import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.attribute;
import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.element;

/**
 * An OAG OPERAMT segment: an operating amount, the price of a quantity of some unit. Written as
 * {@code <OPERAMT qualifier=".." type=".."><VALUE/><NUMOFDEC/><SIGN/><CURRENCY/><UOMVALUE/>
 * <UOMNUMDEC/><UOM/></OPERAMT>}; the unit quantity has no sign. Documents that write the unit
 * quantity's decimal places as UOMNUMOFDEC are read as well.
 */
public final class VEXOOGSegOperAmt extends MeasuredSegment {

    static final SegmentLayout<VEXOOGSegOperAmt> LAYOUT = new SegmentLayout<>("OPERAMT", 2, VEXOOGSegOperAmt::new,
            attribute("qualifier"), attribute("type"), element("VALUE"), element("NUMOFDEC", "0"),
            element("SIGN", "+"), element("CURRENCY"), element("UOMVALUE"),
            element("UOMNUMDEC", "0", "UOMNUMOFDEC"), element("UOM"));

    public VEXOOGSegOperAmt(String qualifier, String type, String value, String numOfDec, String sign,
            String currency, String uomValue, String uomNumOfDec, String uom) {
        this(new String[] {qualifier, type, value, numOfDec, sign, currency, uomValue, uomNumOfDec, uom});
    }

    private VEXOOGSegOperAmt(String[] values) {
        super(LAYOUT, values);
    }

    public String getCurrency() {
        return value(5);
    }

    /** The digits of the unit quantity that the amount is the price of. */
    public String getUOMValue() {
        return value(6);
    }

    public String getUOMNumOfDec() {
        return value(7);
    }

    public String getUOM() {
        return value(8);
    }
}
