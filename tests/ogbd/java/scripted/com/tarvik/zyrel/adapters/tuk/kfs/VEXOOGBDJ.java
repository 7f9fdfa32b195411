package com.tarvik.zyrel.adapters.tuk.kfs;

/**
 * A scripted BOD class for the OAG binding's failure tests: every add and set keeps the segment
 * in the document, every reader gives back the last one kept of its class (so a test decides
 * what the getters do), and the queries answer fixed texts, throwing for the text "THROW".
 */
public final class VEXOOGBDJ {
    private VEXOOGBDJ() {
    }

    private static boolean keep(VEXOCSRJ doc, Object segment) {
        doc.segments.put(segment.getClass(), segment);
        return true;
    }

    private static Object kept(VEXOCSRJ doc, String className) {
        for (java.util.Map.Entry<Class<?>, Object> entry : doc.segments.entrySet()) {
            if (entry.getKey().getSimpleName().equals(className)) {
                return entry.getValue();
            }
        }
        return null;
    }

    private static String answer(String bod, String text) {
        if ("THROW".equals(bod)) {
            throw new IllegalArgumentException("query refused by script");
        }
        return text;
    }

    public static boolean addAMOUNT(VEXOCSRJ doc, VEXOOGSegAmount s) { return keep(doc, s); }
    public static boolean addBSR(VEXOCSRJ doc, VEXOOGSegBSR s) { return keep(doc, s); }
    public static boolean addBSR(VEXOCSRJ doc, String verb, String noun, String revision) { return true; }
    public static boolean addCNTROLAREA(VEXOCSRJ doc, VEXOOGSegCntrolarea s) { return keep(doc, s); }
    public static boolean addDATETIME(VEXOCSRJ doc, VEXOOGSegDatetime s) { return keep(doc, s); }
    public static boolean addOPERAMT(VEXOCSRJ doc, VEXOOGSegOperAmt s) { return keep(doc, s); }
    public static boolean addQUANTITY(VEXOCSRJ doc, VEXOOGSegQuantity s) { return keep(doc, s); }
    public static boolean addSegment(VEXOCSRJ doc, VEXOOGSegment s) { return keep(doc, s); }
    public static boolean addSENDER(VEXOCSRJ doc, VEXOOGSegSender s) { return keep(doc, s); }
    public static boolean addTEMPRATURE(VEXOCSRJ doc, VEXOOGSegTemprature s) { return keep(doc, s); }

    public static String getCnfDDAStatusLvl(String bod) { return answer(bod, "00"); }
    public static int getConfirmation(String bod) { answer(bod, ""); return 2; }
    public static String getLogicalId(String bod) { return answer(bod, "LID"); }
    public static String getReferenceId(String bod) { return answer(bod, "REF"); }
    public static String getVerbNoun(String bod) { return answer(bod, "SYNC_ITEM"); }
    public static String getVerbNounRev(String bod) { return answer(bod, "SYNC_ITEM_001"); }
    public static String getGUID(String bod) { return answer(bod, null); }

    public static VEXOOGSegAmount getAMOUNT(VEXOCSRJ doc) { return (VEXOOGSegAmount) kept(doc, "VEXOOGSegAmount"); }
    public static VEXOOGSegAmount getAMOUNT(VEXOCSRJ doc, String q, String t) { return getAMOUNT(doc); }
    public static VEXOOGSegBSR getBSR(VEXOCSRJ doc) { return (VEXOOGSegBSR) kept(doc, "VEXOOGSegBSR"); }
    public static VEXOOGSegCntrolarea getCNTROLAREA(VEXOCSRJ doc) {
        return (VEXOOGSegCntrolarea) kept(doc, "VEXOOGSegCntrolarea");
    }
    public static VEXOOGSegDatetime getDATETIME(VEXOCSRJ doc) { return (VEXOOGSegDatetime) kept(doc, "VEXOOGSegDatetime"); }
    public static VEXOOGSegDatetime getDATETIME(VEXOCSRJ doc, String q) { return getDATETIME(doc); }
    public static VEXOOGSegOperAmt getOPERAMT(VEXOCSRJ doc) { return (VEXOOGSegOperAmt) kept(doc, "VEXOOGSegOperAmt"); }
    public static boolean getSegmentElement(VEXOCSRJ doc, String a, String b, String c, String d, int n) {
        return n == 1;
    }
    //@no_child_operamt:begin
    public static VEXOOGSegOperAmt getOPERAMT(VEXOCSRJ doc, String q, String t) { return getOPERAMT(doc); }
    //@no_child_operamt:end
    public static VEXOOGSegQuantity getQUANTITY(VEXOCSRJ doc) { return null; }
    public static VEXOOGSegQuantity getQUANTITY(VEXOCSRJ doc, String q) { return null; }
    public static VEXOOGSegSender getSENDER(VEXOCSRJ doc) { return (VEXOOGSegSender) kept(doc, "VEXOOGSegSender"); }
    public static VEXOOGSegTemprature getTEMPRATURE(VEXOCSRJ doc) {
        return (VEXOOGSegTemprature) kept(doc, "VEXOOGSegTemprature");
    }
    //@no_child_temprature:begin
    public static VEXOOGSegTemprature getTEMPRATURE(VEXOCSRJ doc, String q, String t) { return getTEMPRATURE(doc); }
    //@no_child_temprature:end

    public static boolean isCnfDDAStatusLvlError(String bod) { answer(bod, ""); return false; }
    public static boolean isOAGBOD(String bod) { answer(bod, ""); return true; }
    public static String setConfirmation(String bod, String confirmation) { return answer(bod, bod + confirmation); }
    public static String setLogicalId(String bod, String logicalId) { return answer(bod, bod + logicalId); }

    public static boolean setAMOUNT(VEXOCSRJ doc, VEXOOGSegAmount s) { return keep(doc, s); }
    public static boolean setBSR(VEXOCSRJ doc, VEXOOGSegBSR s) { return keep(doc, s); }
    public static boolean setCNTROLAREA(VEXOCSRJ doc, VEXOOGSegCntrolarea s) { return keep(doc, s); }
    public static boolean setDATETIME(VEXOCSRJ doc, VEXOOGSegDatetime s) { return keep(doc, s); }
    public static boolean setOPERAMT(VEXOCSRJ doc, VEXOOGSegOperAmt s) { return keep(doc, s); }
    public static boolean setQUANTITY(VEXOCSRJ doc, VEXOOGSegQuantity s) { return keep(doc, s); }
    public static boolean setSegment(VEXOCSRJ doc, VEXOOGSegment s) { return keep(doc, s); }
    public static boolean setSENDER(VEXOCSRJ doc, VEXOOGSegSender s) { return keep(doc, s); }
    public static boolean setTEMPRATURE(VEXOCSRJ doc, VEXOOGSegTemprature s) { return keep(doc, s); }
}
