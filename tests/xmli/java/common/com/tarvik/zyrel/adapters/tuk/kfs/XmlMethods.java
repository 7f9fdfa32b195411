package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.Vector;

/**
 * The static methods of the kit's XML interface for the binding's failure tests, all but
 * printWithFormat(VEXOCSRJ, short, short), which each test class VEXOXMLIJ adds or leaves out.
 * Each records its call (its overload and its arguments as texts); tests switch it, through its
 * static fields, into throwing from every method or answering null and false.
 */
public class XmlMethods {
    /** Every method throws an IllegalStateException: failureText, or the overload and " failed". */
    public static volatile boolean failing;
    public static volatile String failureText;
    /** Every method answers null or false. */
    public static volatile boolean nulls;
    /** The overload last called, such as "getElement(VEXOCSRJ,String,int)". */
    public static volatile String lastCall;
    /** Its arguments, each as String.valueOf gives it. */
    public static volatile String[] lastArguments;
    /** What getElementsValues answers: the names it was given when null. */
    public static volatile Vector<Object> valuesAnswer;

    protected XmlMethods() {
    }

    private static void call(String overload, Object... arguments) {
        lastCall = overload;
        lastArguments = new String[arguments.length];
        for (int i = 0; i < arguments.length; ++i) lastArguments[i] = String.valueOf(arguments[i]);
        if (failing) throw new IllegalStateException(failureText != null ? failureText : overload + " failed");
    }

    private static boolean truth(String overload, Object... arguments) {
        call(overload, arguments);
        return !nulls;
    }

    protected static String text(String overload, Object... arguments) {
        call(overload, arguments);
        return nulls ? null : overload;
    }

    private static VEXOCSRJ document(String overload, Object... arguments) {
        call(overload, arguments);
        return nulls ? null : new VEXOCSRJ(overload);
    }

    public static Vector<Object> getElementsValues(Vector<?> names, String xml) {
        call("getElementsValues(Vector,String)", names, xml);
        if (nulls) return null;
        return valuesAnswer != null ? valuesAnswer : new Vector<Object>(names);
    }

    public static boolean addAttribute(VEXOCSRJ doc, String a, String b) {
        return truth("addAttribute(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean addCDATASection(VEXOCSRJ doc, String a) {
        return truth("addCDATASection(VEXOCSRJ,String)", doc, a);
    }

    public static boolean addComment(VEXOCSRJ doc, String a) {
        return truth("addComment(VEXOCSRJ,String)", doc, a);
    }

    public static boolean addCommentAfter(VEXOCSRJ doc, String a) {
        return truth("addCommentAfter(VEXOCSRJ,String)", doc, a);
    }

    public static boolean addCommentBefore(VEXOCSRJ doc, String a) {
        return truth("addCommentBefore(VEXOCSRJ,String)", doc, a);
    }

    public static boolean addElement(VEXOCSRJ doc, String a) {
        return truth("addElement(VEXOCSRJ,String)", doc, a);
    }

    public static boolean addElementText(VEXOCSRJ doc, String a, String b) {
        return truth("addElementText(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean addPI(VEXOCSRJ doc, String a, String b) {
        return truth("addPI(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean addPIAfter(VEXOCSRJ doc, String a, String b) {
        return truth("addPIAfter(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean addPIBefore(VEXOCSRJ doc, String a, String b) {
        return truth("addPIBefore(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean addText(VEXOCSRJ doc, String a) {
        return truth("addText(VEXOCSRJ,String)", doc, a);
    }

    public static VEXOCSRJ createXMLDocument(String a, String b) {
        return document("createXMLDocument(String,String)", a, b);
    }

    public static VEXOCSRJ createXMLDocument(String a, String b, String c) {
        return document("createXMLDocument(String,String,String)", a, b, c);
    }

    public static VEXOCSRJ createXMLDocument(String a, String b, String c, String d, String e, String f) {
        return document("createXMLDocument(String,String,String,String,String,String)", a, b, c, d, e, f);
    }

    public static VEXOCSRJ createXMLDocument() {
        return document("createXMLDocument()");
    }

    public static String getAttribute(VEXOCSRJ doc, String a) {
        return text("getAttribute(VEXOCSRJ,String)", doc, a);
    }

    public static String getAttribute(VEXOCSRJ doc, String a, String b) {
        return text("getAttribute(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static String getCDATASection(VEXOCSRJ doc) {
        return text("getCDATASection(VEXOCSRJ)", doc);
    }

    public static String getComment(VEXOCSRJ doc) {
        return text("getComment(VEXOCSRJ)", doc);
    }

    public static String getComment(VEXOCSRJ doc, int n) {
        return text("getComment(VEXOCSRJ,int)", doc, n);
    }

    public static String getCommentAfter(VEXOCSRJ doc) {
        return text("getCommentAfter(VEXOCSRJ)", doc);
    }

    public static String getCommentAfter(VEXOCSRJ doc, int n) {
        return text("getCommentAfter(VEXOCSRJ,int)", doc, n);
    }

    public static String getCommentBefore(VEXOCSRJ doc) {
        return text("getCommentBefore(VEXOCSRJ)", doc);
    }

    public static String getCommentBefore(VEXOCSRJ doc, int n) {
        return text("getCommentBefore(VEXOCSRJ,int)", doc, n);
    }

    public static boolean getElement(VEXOCSRJ doc, String a) {
        return truth("getElement(VEXOCSRJ,String)", doc, a);
    }

    public static boolean getElement(VEXOCSRJ doc, String a, int n) {
        return truth("getElement(VEXOCSRJ,String,int)", doc, a, n);
    }

    public static boolean getElement(VEXOCSRJ doc, String a, String b) {
        return truth("getElement(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean getElement(VEXOCSRJ doc, String a, String b, int n) {
        return truth("getElement(VEXOCSRJ,String,String,int)", doc, a, b, n);
    }

    public static boolean getElementNext(VEXOCSRJ doc, String a) {
        return truth("getElementNext(VEXOCSRJ,String)", doc, a);
    }

    public static String getElementText(VEXOCSRJ doc, String a) {
        return text("getElementText(VEXOCSRJ,String)", doc, a);
    }

    public static String getElementText(VEXOCSRJ doc, String a, int n) {
        return text("getElementText(VEXOCSRJ,String,int)", doc, a, n);
    }

    public static String getElementText(VEXOCSRJ doc, String a, String b) {
        return text("getElementText(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static String getElementText(VEXOCSRJ doc, String a, String b, int n) {
        return text("getElementText(VEXOCSRJ,String,String,int)", doc, a, b, n);
    }

    public static String getElementTextWithKey(VEXOCSRJ doc, String a) {
        return text("getElementTextWithKey(VEXOCSRJ,String)", doc, a);
    }

    public static boolean getElementWithKey(VEXOCSRJ doc, String a) {
        return truth("getElementWithKey(VEXOCSRJ,String)", doc, a);
    }

    public static boolean getFirstElement(VEXOCSRJ doc) {
        return truth("getFirstElement(VEXOCSRJ)", doc);
    }

    public static String getPI(VEXOCSRJ doc, String a) {
        return text("getPI(VEXOCSRJ,String)", doc, a);
    }

    public static String getPI(VEXOCSRJ doc, String a, int n) {
        return text("getPI(VEXOCSRJ,String,int)", doc, a, n);
    }

    public static String getPIAfter(VEXOCSRJ doc, String a) {
        return text("getPIAfter(VEXOCSRJ,String)", doc, a);
    }

    public static String getPIAfter(VEXOCSRJ doc, String a, int n) {
        return text("getPIAfter(VEXOCSRJ,String,int)", doc, a, n);
    }

    public static String getPIBefore(VEXOCSRJ doc, String a) {
        return text("getPIBefore(VEXOCSRJ,String)", doc, a);
    }

    public static String getPIBefore(VEXOCSRJ doc, String a, int n) {
        return text("getPIBefore(VEXOCSRJ,String,int)", doc, a, n);
    }

    public static String getText(VEXOCSRJ doc) {
        return text("getText(VEXOCSRJ)", doc);
    }

    public static String getText(VEXOCSRJ doc, int n) {
        return text("getText(VEXOCSRJ,int)", doc, n);
    }

    public static void parse(VEXOCSRJ doc, String a) {
        call("parse(VEXOCSRJ,String)", doc, a);
    }

    public static void parseNoDeclObtained(VEXOCSRJ doc, String a) {
        call("parseNoDeclObtained(VEXOCSRJ,String)", doc, a);
    }

    public static String printWithFormat(VEXOCSRJ doc) {
        return text("printWithFormat(VEXOCSRJ)", doc);
    }

    public static String printWithoutFormat(VEXOCSRJ doc) {
        return text("printWithoutFormat(VEXOCSRJ)", doc);
    }

    public static boolean removeNode(VEXOCSRJ doc) {
        return truth("removeNode(VEXOCSRJ)", doc);
    }

    public static boolean setElementText(VEXOCSRJ doc, String a, String b) {
        return truth("setElementText(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean setText(VEXOCSRJ doc, String a, String b) {
        return truth("setText(VEXOCSRJ,String,String)", doc, a, b);
    }

    public static boolean setText(VEXOCSRJ doc, String a) {
        return truth("setText(VEXOCSRJ,String)", doc, a);
    }
}
