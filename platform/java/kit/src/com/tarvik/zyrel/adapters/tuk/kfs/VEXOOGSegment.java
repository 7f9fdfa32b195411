package com.tarvik.zyrel.adapters.tuk.kfs;

import org.w3c.dom.Document;
import org.w3c.dom.Element;

/**
 * An OAG segment: a piece of a business object document with a fixed element name and fields,
 * such as an AMOUNT or the control area. The kit's segment classes are its only kinds;
 * {@link VEXOOGBDJ} adds, sets and reads them in {@link VEXOCSRJ} documents and describes how.
 */
public abstract class VEXOOGSegment {

    VEXOOGSegment() {
    }

    /** The name of the segment's element, for example "AMOUNT". */
    public abstract String getSegmentName();

    /** A new element of the document holding this segment. */
    abstract Element toElement(Document document);

    /** Writes this segment's non-null fields into an existing element of its kind. */
    abstract void update(Element element);

    /** Refuses, with an IllegalArgumentException, a field that XML cannot carry. */
    abstract void check();

    /** True when the element is a segment of this kind with the identifying values of this one. */
    abstract boolean identifies(Element element);
}
