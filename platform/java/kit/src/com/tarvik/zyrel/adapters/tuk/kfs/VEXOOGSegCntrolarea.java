package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.Arrays;
import java.util.List;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

/**
 * The control area of a business object document: its business service request, its sender and
 * its creation date-time, written as {@code <CNTROLAREA><BSR/><SENDER/><DATETIME/></CNTROLAREA>}
 * in that order. A part may be null: it is then neither written nor changed, and a control area
 * read from a document that lacks a part has that part null.
 */
public final class VEXOOGSegCntrolarea extends VEXOOGSegment {

    static final String NAME = "CNTROLAREA";
    private static final List<String> PART_NAMES = List.of(VEXOOGSegBSR.LAYOUT.name, VEXOOGSegSender.LAYOUT.name,
            VEXOOGSegDatetime.LAYOUT.name);

    private final VEXOOGSegBSR bsr;
    private final VEXOOGSegSender sender;
    private final VEXOOGSegDatetime datetime;

    public VEXOOGSegCntrolarea(VEXOOGSegBSR bsr, VEXOOGSegSender sender, VEXOOGSegDatetime datetime) {
        this.bsr = bsr;
        this.sender = sender;
        this.datetime = datetime;
    }

    /** The control area that the element holds. */
    static VEXOOGSegCntrolarea read(Element element) {
        Element bsr = DomNodes.childNamed(element, VEXOOGSegBSR.LAYOUT.name);
        Element sender = DomNodes.childNamed(element, VEXOOGSegSender.LAYOUT.name);
        Element datetime = DomNodes.childNamed(element, VEXOOGSegDatetime.LAYOUT.name);
        return new VEXOOGSegCntrolarea(bsr == null ? null : VEXOOGSegBSR.LAYOUT.read(bsr),
                sender == null ? null : VEXOOGSegSender.LAYOUT.read(sender),
                datetime == null ? null : VEXOOGSegDatetime.LAYOUT.read(datetime));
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

    @Override
    public String getSegmentName() {
        return NAME;
    }

    @Override
    Element toElement(Document document) {
        Element element = document.createElement(NAME);
        for (VEXOOGSegment part : parts()) {
            if (part != null) {
                element.appendChild(part.toElement(document));
            }
        }
        return element;
    }

    @Override
    void update(Element element) {
        List<VEXOOGSegment> parts = parts();
        for (int i = 0; i < parts.size(); i++) {
            VEXOOGSegment part = parts.get(i);
            if (part == null) {
                continue;
            }
            Element existing = DomNodes.childNamed(element, part.getSegmentName());
            if (existing != null) {
                part.update(existing);
            } else {
                element.insertBefore(part.toElement(element.getOwnerDocument()), laterPart(element, i));
            }
        }
    }

    @Override
    void check() {
        for (VEXOOGSegment part : parts()) {
            if (part != null) {
                part.check();
            }
        }
    }

    @Override
    boolean identifies(Element element) {
        return NAME.equals(element.getTagName());
    }

    @Override
    public String toString() {
        return NAME + parts();
    }

    private List<VEXOOGSegment> parts() {
        return Arrays.asList(bsr, sender, datetime);
    }

    private static Node laterPart(Element element, int index) {
        for (String later : PART_NAMES.subList(index + 1, PART_NAMES.size())) {
            Element found = DomNodes.childNamed(element, later);
            if (found != null) {
                return found;
            }
        }
        return null;
    }
}
