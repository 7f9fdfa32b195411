package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.Objects;
import java.util.function.Predicate;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

/** The few ways the kit walks a DOM tree, written once. */
final class DomNodes {

    private DomNodes() {
    }

    /** The name that matches every element, or every processing instruction target. */
    static final String ANY = "*";

    /** An occurrence counts from 1; anything below is refused. */
    static int checkOccurrence(int occurrence) {
        if (occurrence < 1) {
            throw new IllegalArgumentException("Occurrence " + occurrence + " is not a count from 1");
        }
        return occurrence;
    }

    /** Matches an element by its tag name as written, prefix included; {@link #ANY} matches all. */
    static Predicate<Node> elementNamed(String name) {
        Objects.requireNonNull(name, "the element name is null");
        return node -> node.getNodeType() == Node.ELEMENT_NODE && (ANY.equals(name) || name.equals(node.getNodeName()));
    }

    /** The n-th wanted child of {@code parent} (null for none, or when parent is null). */
    static Node nthChild(Node parent, Predicate<Node> wanted, int occurrence) {
        int count = checkOccurrence(occurrence);
        for (Node child = parent == null ? null : parent.getFirstChild(); child != null; child = child.getNextSibling()) {
            if (wanted.test(child) && --count == 0) {
                return child;
            }
        }
        return null;
    }

    /**
     * The n-th wanted element among the descendants of {@code scope} in document order (depth
     * first), {@code scope} itself coming first when {@code withScope} is set and it is an element.
     *
     * @return the element, or null when there are fewer than n
     */
    static Element nthInDocumentOrder(Node scope, boolean withScope, Predicate<? super Element> wanted, int n) {
        int count = n;
        Node node = withScope && scope instanceof Element ? scope : scope.getFirstChild();
        while (node != null) {
            if (node instanceof Element element && wanted.test(element) && --count == 0) {
                return element;
            }
            if (node.getFirstChild() != null) {
                node = node.getFirstChild();
                continue;
            }
            while (node != scope && node.getNextSibling() == null) {
                node = node.getParentNode();
            }
            node = node == scope ? null : node.getNextSibling();
        }
        return null;
    }

    /** The first child element that is wanted, or null. */
    static Element childElement(Node parent, Predicate<? super Element> wanted) {
        for (Node child = parent.getFirstChild(); child != null; child = child.getNextSibling()) {
            if (child instanceof Element element && wanted.test(element)) {
                return element;
            }
        }
        return null;
    }

    /** The first child element of that tag name, or null. */
    static Element childNamed(Node parent, String name) {
        return childElement(parent, element -> name.equals(element.getTagName()));
    }

    /** The first child element, or null. */
    static Element firstChildElement(Node parent) {
        return childElement(parent, element -> true);
    }
}
