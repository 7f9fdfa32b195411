package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegOperAmt extends VEXOOGSegment {
    public VEXOOGSegOperAmt(String qualifier, String type, String value, String numOfDec, String sign, String currency, String uOMValue, String uOMNumOfDec, String uOM) {
        super(qualifier, type, value, numOfDec, sign, currency, uOMValue, uOMNumOfDec, uOM);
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

    public String getUOMValue() {
        return field(6, "getUOMValue");
    }

    public String getUOMNumOfDec() {
        return field(7, "getUOMNumOfDec");
    }

    public String getUOM() {
        return field(8, "getUOM");
    }
}
