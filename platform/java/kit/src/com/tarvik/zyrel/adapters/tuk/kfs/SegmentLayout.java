package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.List;
import java.util.Objects;
import java.util.function.Function;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

/**
 * How one kind of flat OAG segment sits in a document: its element name and, in field order, where
 * each field lives (an attribute of the segment element or a child element). Reading, writing and
 * updating segments is done here once for all kinds; {@link VEXOOGBDJ} documents the rules.
 */
final class SegmentLayout<T extends FlatSegment> {

    /** Where a field is written. */
    enum Place {
        /** An attribute of the segment element, such as qualifier. */
        ATTRIBUTE,
        /** A child element holding the field as text. */
        ELEMENT,
        /** A child element holding the field both as text and as its value attribute, as BSR does. */
        VALUE_ELEMENT
    }

    /**
     * One field.
     *
     * @param name the attribute or element name
     * @param place where the field is written
     * @param missing what a missing or empty element reads as, or null to read it as it is
     * @param aliases other element names that real documents use for the field; read, never written
     */
    record Field(String name, Place place, String missing, List<String> aliases) {
        boolean isNamed(String elementName) {
            return name.equals(elementName) || aliases.contains(elementName);
        }
    }

    static Field attribute(String name) {
        return new Field(name, Place.ATTRIBUTE, null, List.of());
    }

    static Field element(String name) {
        return new Field(name, Place.ELEMENT, null, List.of());
    }

    static Field element(String name, String missing, String... aliases) {
        return new Field(name, Place.ELEMENT, missing, List.of(aliases));
    }

    static Field valueElement(String name) {
        return new Field(name, Place.VALUE_ELEMENT, null, List.of());
    }

    final String name;
    final List<Field> fields;
    /** How many leading attribute fields tell two segments of this kind apart (qualifier, type). */
    final int identifying;
    private final Function<String[], T> make;

    SegmentLayout(String name, int identifying, Function<String[], T> make, Field... fields) {
        this.name = name;
        this.identifying = identifying;
        this.make = make;
        this.fields = List.of(fields);
    }

    /** The segment that the element holds. */
    T read(Element element) {
        String[] values = new String[fields.size()];
        for (int i = 0; i < values.length; i++) {
            Field field = fields.get(i);
            if (field.place() == Place.ATTRIBUTE) {
                values[i] = element.hasAttribute(field.name()) ? element.getAttribute(field.name()) : null;
                continue;
            }
            Element child = child(element, field);
            String text = child == null ? null : VEXOXMLIJ.textOf(child).strip();
            if (child != null && text.isEmpty() && field.place() == Place.VALUE_ELEMENT) {
                text = child.getAttribute("value").strip();
            }
            values[i] = field.missing() != null && (text == null || text.isEmpty()) ? field.missing() : text;
        }
        return make.apply(values);
    }

    /** A new element holding the values; a null attribute is left out, a null element field is written empty. */
    Element write(Document document, String[] values) {
        Element element = document.createElement(name);
        for (int i = 0; i < values.length; i++) {
            Field field = fields.get(i);
            if (field.place() == Place.ATTRIBUTE) {
                if (values[i] != null) {
                    element.setAttribute(field.name(), checked(field, values[i]));
                }
            } else {
                element.appendChild(fieldElement(document, field, values[i] == null ? "" : values[i]));
            }
        }
        return element;
    }

    /**
     * Changes the fields of an existing segment element in place: every non-null value replaces what
     * the element holds, null values leave it; attributes and children of no field stay as they are.
     * A field element that is missing goes right after the nearest earlier field element present
     * (before the nearest later one when there is none), so field order is kept.
     */
    void update(Element element, String[] values) {
        for (int i = 0; i < values.length; i++) {
            Field field = fields.get(i);
            if (values[i] == null) {
                continue;
            }
            if (field.place() == Place.ATTRIBUTE) {
                element.setAttribute(field.name(), checked(field, values[i]));
                continue;
            }
            Element replacement = fieldElement(element.getOwnerDocument(), field, values[i]);
            Element existing = child(element, field);
            if (existing != null) {
                element.replaceChild(replacement, existing);
                continue;
            }
            element.insertBefore(replacement, placeOfField(element, i));
        }
    }

    /** Refuses values that XML cannot carry, before anything is changed. */
    void check(String[] values) {
        for (int i = 0; i < values.length; i++) {
            if (values[i] != null) {
                checked(fields.get(i), values[i]);
            }
        }
    }

    /** True when the element is of this kind and its identifying attributes equal the non-empty ones given. */
    boolean identifies(Element element, String... selectors) {
        if (!name.equals(element.getTagName())) {
            return false;
        }
        for (int i = 0; i < identifying && i < selectors.length; i++) {
            String wanted = selectors[i];
            if (wanted != null && !wanted.isEmpty() && !wanted.equals(element.getAttribute(fields.get(i).name()))) {
                return false;
            }
        }
        return true;
    }

    private Element fieldElement(Document document, Field field, String value) {
        Element child = document.createElement(field.name());
        String text = checked(field, value);
        if (field.place() == Place.VALUE_ELEMENT) {
            child.setAttribute("value", text);
        }
        if (!text.isEmpty()) {
            child.appendChild(document.createTextNode(text));
        }
        return child;
    }

    private static Element child(Element element, Field field) {
        return DomNodes.childElement(element, candidate -> field.isNamed(candidate.getTagName()));
    }

    /** Where a missing field element goes: the node after the nearest earlier field element, else the nearest later one. */
    private Node placeOfField(Element element, int index) {
        for (int earlier = index - 1; earlier >= 0; earlier--) {
            Element found = fieldChild(element, fields.get(earlier));
            if (found != null) {
                return found.getNextSibling();
            }
        }
        for (int later = index + 1; later < fields.size(); later++) {
            Element found = fieldChild(element, fields.get(later));
            if (found != null) {
                return found;
            }
        }
        return null;
    }

    private static Element fieldChild(Element element, Field field) {
        return field.place() == Place.ATTRIBUTE ? null : child(element, field);
    }

    private String checked(Field field, String value) {
        Objects.requireNonNull(value);
        if (!SafeXml.isXmlText(value)) {
            throw new IllegalArgumentException(name + " " + field.name() + " holds a character XML 1.0 cannot carry");
        }
        return value;
    }
}
