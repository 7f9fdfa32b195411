package com.tarvik.zyrel.adapters.tuk.kfs;

/** The class whose monitor serialises the OAG binding's initialisation. */
public final class BRXOGBDINIT {
    private BRXOGBDINIT() {
    }
}
