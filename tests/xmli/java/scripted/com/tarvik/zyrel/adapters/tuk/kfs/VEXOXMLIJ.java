package com.tarvik.zyrel.adapters.tuk.kfs;

/** The whole XML interface, scripted through the static fields of XmlMethods. */
public final class VEXOXMLIJ extends XmlMethods {
    private VEXOXMLIJ() {
    }

    public static String printWithFormat(VEXOCSRJ doc, short f1, short f2) {
        return text("printWithFormat(VEXOCSRJ,short,short)", doc, f1, f2);
    }
}
