package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * A segment whose first five fields are a measured value told apart by qualifier and type: the
 * qualifier and type attributes, then the digits, their decimal places and the sign.
 */
abstract class MeasuredSegment extends FlatSegment {

    MeasuredSegment(SegmentLayout<?> layout, String... values) {
        super(layout, values);
    }

    public String getQualifier() {
        return value(0);
    }

    public String getType() {
        return value(1);
    }

    /** The digits, without sign and decimal separator. */
    public String getValue() {
        return value(2);
    }

    /** How many of the digits are decimal places. */
    public String getNumOfDec() {
        return value(3);
    }

    public String getSign() {
        return value(4);
    }
}
