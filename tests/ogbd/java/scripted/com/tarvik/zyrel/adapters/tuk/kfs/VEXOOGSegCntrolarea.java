package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegCntrolarea extends VEXOOGSegment {
    private final VEXOOGSegBSR bsr;
    private final VEXOOGSegSender sender;
    private final VEXOOGSegDatetime datetime;

    public VEXOOGSegCntrolarea(VEXOOGSegBSR bsr, VEXOOGSegSender sender, VEXOOGSegDatetime datetime) {
        this.bsr = bsr;
        this.sender = sender;
        this.datetime = datetime;
    }

    public VEXOOGSegBSR getBSR() {
        return bsr;
    }

    public VEXOOGSegSender getSender() {
        return sender;
    }

    public VEXOOGSegDatetime getDatetime() {
        return datetime;
    }
}
