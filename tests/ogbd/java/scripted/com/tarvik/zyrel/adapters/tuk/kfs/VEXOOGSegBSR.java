package com.tarvik.zyrel.adapters.tuk.kfs;

public class VEXOOGSegBSR extends VEXOOGSegment {
    //@no_bsr_constructor:begin
    public VEXOOGSegBSR(String verb, String noun, String revision) {
        super(verb, noun, revision);
    }
    //@no_bsr_constructor:end

    public String getVerb() {
        return field(0, "getVerb");
    }

    public String getNoun() {
        return field(1, "getNoun");
    }

    public String getRevision() {
        return field(2, "getRevision");
    }
}
