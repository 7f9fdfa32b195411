package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.Objects;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

/**
 * An XML document with a cursor: the document the C bindings hold through a document handle.
 *
 * <p>The document is an ordinary DOM {@link Document}. The cursor is the current node, the place
 * where the methods of {@link VEXOXMLIJ} look and change things: either the document node itself
 * or one of its elements. The document also keeps what its XML declaration says besides the
 * version, which is always 1.0: the encoding name it declares (or none) and its standalone value
 * (or none). {@link VEXOXMLIJ} documents how the cursor moves.
 *
 * <p>A document is not safe for use by several threads at once; the C bindings use a document on
 * one thread at a time.
 */
public final class VEXOCSRJ {

    /** The encoding a new document declares. */
    public static final String DEFAULT_ENCODING = "UTF-8";

    private Document document;
    private Node cursor;
    private String encoding;
    private String standalone;

    /** Makes an empty document (no root element yet) declaring {@value #DEFAULT_ENCODING}; the cursor is on the document. */
    public VEXOCSRJ() {
        this(SafeXml.newDocument(), DEFAULT_ENCODING, null);
    }

    VEXOCSRJ(Document document, String encoding, String standalone) {
        replace(document, encoding, standalone);
    }

    /** The DOM document; changing it directly is allowed, the cursor is kept valid by {@link #getCursor}. */
    public Document getDocument() {
        return document;
    }

    /**
     * The current node: the document node or an element of this document. A cursor whose element
     * has been taken out of the document by direct DOM changes falls back to the document node.
     */
    public Node getCursor() {
        if (cursor != document && !isInDocument(cursor)) {
            cursor = document;
        }
        return cursor;
    }

    /** The element at the cursor, or null when the cursor is on the document node. */
    public Element getCursorElement() {
        return getCursor() instanceof Element element ? element : null;
    }

    /**
     * Moves the cursor.
     *
     * @param node the document node or an element of this document that is part of its tree
     * @throws IllegalArgumentException for any other node
     */
    public void setCursor(Node node) {
        Objects.requireNonNull(node, "setCursor: the node is null");
        if (node != document && !(node instanceof Element && isInDocument(node))) {
            throw new IllegalArgumentException("The cursor can only be put on the document or on one of its elements");
        }
        cursor = node;
    }

    /** The encoding name the XML declaration states, or null when it states none. */
    public String getEncoding() {
        return encoding;
    }

    /** "yes" or "no" when the XML declaration states standalone, else null. */
    public String getStandalone() {
        return standalone;
    }

    /** Replaces the whole content and declaration; the cursor goes to the root element, or to the document when there is none. */
    void replace(Document newDocument, String newEncoding, String newStandalone) {
        document = newDocument;
        encoding = newEncoding;
        standalone = newStandalone;
        Element root = document.getDocumentElement();
        cursor = root != null ? root : document;
    }

    private boolean isInDocument(Node node) {
        if (node.getOwnerDocument() != document) {
            return false;
        }
        Node ancestor = node;
        while (ancestor.getParentNode() != null) {
            ancestor = ancestor.getParentNode();
        }
        return ancestor == document;
    }
}
