package com.tarvik.zyrel.adapters.tuk.kfs;

/** The XML binding's initialisation lock, as the kit has it. */
public final class BRXXMLIINIT {
    private BRXXMLIINIT() {
    }
}
