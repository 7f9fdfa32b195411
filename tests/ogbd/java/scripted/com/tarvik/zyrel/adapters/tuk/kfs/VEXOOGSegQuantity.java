package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegQuantity extends VEXOOGSegment {
    public VEXOOGSegQuantity(String qualifier, String value, String numOfDec, String sign, String uOM) {
        super(qualifier, value, numOfDec, sign, uOM);
    }

    public String getQualifier() {
        return field(0, "getQualifier");
    }

    public String getValue() {
        return field(1, "getValue");
    }

    public String getNumOfDec() {
        return field(2, "getNumOfDec");
    }

    public String getSign() {
        return field(3, "getSign");
    }

    public String getUOM() {
        return field(4, "getUOM");
    }
}
