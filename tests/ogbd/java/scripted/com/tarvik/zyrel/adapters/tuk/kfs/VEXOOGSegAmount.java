package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegAmount extends VEXOOGSegment {
    public VEXOOGSegAmount(String qualifier, String type, String value, String numOfDec, String sign, String currency, String drCr) {
        super(qualifier, type, value, numOfDec, sign, currency, drCr);
    }

    public String getQualifier() {
        return field(0, "getQualifier");
    }

    public String getType() {
        return field(1, "getType");
    }

    public String getValue() {
        return field(2, "getValue");
    }

    public String getNumOfDec() {
        return field(3, "getNumOfDec");
    }

    public String getSign() {
        return field(4, "getSign");
    }

    public String getCurrency() {
        return field(5, "getCurrency");
    }

    public String getDrCr() {
        return field(6, "getDrCr");
    }
}
