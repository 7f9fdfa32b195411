package com.tarvik.zyrel.adapters.tuk.kfs;

import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.attribute;
import static com.tarvik.zyrel.adapters.tuk.kfs.SegmentLayout.element;

/**
 * An OAG AMOUNT segment: a money amount as digits, decimal places and sign, with its currency and
 * debit/credit indicator. Written as
 * {@code <AMOUNT qualifier=".." type=".."><VALUE/><NUMOFDEC/><SIGN/><CURRENCY/><DRCR/></AMOUNT>};
 * qualifier and type tell amounts apart.
 */
public final class VEXOOGSegAmount extends MeasuredSegment {

    static final SegmentLayout<VEXOOGSegAmount> LAYOUT = new SegmentLayout<>("AMOUNT", 2, VEXOOGSegAmount::new,
            attribute("qualifier"), attribute("type"), element("VALUE"), element("NUMOFDEC", "0"),
            element("SIGN", "+"), element("CURRENCY"), element("DRCR"));

    public VEXOOGSegAmount(String qualifier, String type, String value, String numOfDec, String sign,
            String currency, String drCr) {
        this(new String[] {qualifier, type, value, numOfDec, sign, currency, drCr});
    }

    private VEXOOGSegAmount(String[] values) {
        super(LAYOUT, values);
    }

    public String getCurrency() {
        return value(5);
    }

    public String getDrCr() {
        return value(6);
    }
}
