package com.tarvik.zyrel.adapters.tuk.kfs;

/** A document for the binding's failure tests: it only has a name, shown by toString. */
public final class VEXOCSRJ {
    private final String name;

    public VEXOCSRJ(String name) {
        this.name = name;
    }

    @Override
    public String toString() {
        return "doc:" + name;
    }
}
