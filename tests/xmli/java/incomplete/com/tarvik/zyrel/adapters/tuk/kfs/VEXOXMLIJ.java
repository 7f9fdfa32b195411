package com.tarvik.zyrel.adapters.tuk.kfs;

/** The XML interface without printWithFormat(VEXOCSRJ, short, short): the binding cannot start. */
public final class VEXOXMLIJ extends XmlMethods {
    private VEXOXMLIJ() {
    }
}
