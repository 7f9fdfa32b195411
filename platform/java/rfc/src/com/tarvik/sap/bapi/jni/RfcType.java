package com.tarvik.sap.bapi.jni;

/** RFC type numbers of parameters and table fields. */
public final class RfcType {
    public static final int CHAR = 0;
    public static final int DATE = 1;
    public static final int BCD = 2;
    public static final int TIME = 3;
    public static final int BYTE = 4;
    public static final int ITAB = 5;
    public static final int NUM = 6;
    public static final int FLOAT = 7;
    public static final int INT = 8;
    public static final int INT2 = 9;
    public static final int INT1 = 10;
    public static final int DATE_1 = 12;
    public static final int DATE_2 = 13;
    public static final int NULL = 14;
    public static final int WIDE_2 = 15;
    public static final int WIDE_4 = 16;
    public static final int STRUCTURE = 17;
    public static final int ABAP4OBJECT = 18;
    public static final int IUNKNOWN = 19;
    public static final int WSTRING = 20;
    public static final int SAPAUTOMATION = 21;
    public static final int STUB = 22;
    public static final int WIRE_OBJECT = 23;

    private RfcType() {
    }
}
