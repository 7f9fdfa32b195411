package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.Arrays;
import org.w3c.dom.Document;
import org.w3c.dom.Element;

/** A segment made of text fields only, laid out as its {@link SegmentLayout} says. */
abstract class FlatSegment extends VEXOOGSegment {

    private final SegmentLayout<?> layout;
    private String[] values;

    FlatSegment(SegmentLayout<?> layout, String... values) {
        this.layout = layout;
        setValues(values);
    }

    @Override
    public String getSegmentName() {
        return layout.name;
    }

    String value(int field) {
        return values[field];
    }

    final void setValues(String... newValues) {
        if (newValues.length != layout.fields.size()) {
            throw new IllegalArgumentException(layout.name + " has " + layout.fields.size() + " fields, not "
                    + newValues.length);
        }
        values = newValues.clone();
    }

    @Override
    Element toElement(Document document) {
        return layout.write(document, values);
    }

    @Override
    void update(Element element) {
        layout.update(element, values);
    }

    @Override
    void check() {
        layout.check(values);
    }

    @Override
    boolean identifies(Element element) {
        return layout.identifies(element, values);
    }

    @Override
    public String toString() {
        return layout.name + Arrays.toString(values);
    }
}
