package com.tarvik.zyrel.adapters.tuk.kfs;

/** The monitor of the binding's one-time initialisation. */
public final class ZMCINIT {
    private ZMCINIT() {}
}
