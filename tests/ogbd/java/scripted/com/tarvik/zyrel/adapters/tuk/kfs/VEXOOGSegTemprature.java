package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegTemprature extends VEXOOGSegment {
    public VEXOOGSegTemprature(String qualifier, String type, String value, String numOfDec, String sign) {
        super(qualifier, type, value, numOfDec, sign);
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
}
