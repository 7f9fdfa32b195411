package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.ArrayList;
import java.util.List;
import org.w3c.dom.Attr;
import org.w3c.dom.NamedNodeMap;
import org.w3c.dom.Node;
import org.w3c.dom.ProcessingInstruction;

/**
 * Writes a {@link VEXOCSRJ} document as XML text, either exactly as held or laid out with
 * indentation. {@link VEXOXMLIJ} documents the forms; this class only carries them out.
 *
 * <p>Texts are escaped so that parsing the output gives the same texts back: {@code &}, {@code <}
 * and {@code >} always, a carriage return as a character reference (a parser would otherwise turn
 * it into a line feed), and in attribute values also {@code "}, tab and line feed.
 */
final class XmlPrinter {

    /** How far attributes that do not fit on the start tag's line are indented past the element. */
    static final int ATTRIBUTE_CONTINUATION = 4;

    private final StringBuilder out = new StringBuilder();
    private final int indent;
    private final int width;

    private XmlPrinter(int indent, int width) {
        this.indent = indent;
        this.width = width;
    }

    /** The document without any layout added: declaration, then every node as held. */
    static String unformatted(VEXOCSRJ doc) {
        XmlPrinter printer = new XmlPrinter(0, 0);
        printer.declaration(doc);
        for (Node child = doc.getDocument().getFirstChild(); child != null; child = child.getNextSibling()) {
            printer.inline(child);
        }
        return printer.out.toString();
    }

    /**
     * The document laid out: declaration and each top-level node on lines of their own, elements
     * whose children are only elements, comments and processing instructions with their children
     * on lines indented by {@code indent} more columns, all other elements on one line as held.
     * A start tag longer than {@code width} columns (0: no limit) puts every attribute after the
     * first on a line of its own.
     */
    static String formatted(VEXOCSRJ doc, int indent, int width) {
        XmlPrinter printer = new XmlPrinter(indent, width);
        printer.declaration(doc);
        for (Node child = doc.getDocument().getFirstChild(); child != null; child = child.getNextSibling()) {
            printer.out.append('\n');
            printer.laidOut(child, 0);
        }
        return printer.out.toString();
    }

    private void declaration(VEXOCSRJ doc) {
        out.append("<?xml version=\"1.0\"");
        if (doc.getEncoding() != null) {
            out.append(" encoding=\"").append(doc.getEncoding()).append('"');
        }
        if (doc.getStandalone() != null) {
            out.append(" standalone=\"").append(doc.getStandalone()).append('"');
        }
        out.append("?>");
    }

    private void laidOut(Node node, int depth) {
        int column = depth * indent;
        out.append(" ".repeat(column));
        if (node.getNodeType() != Node.ELEMENT_NODE || !hasElementContent(node)) {
            inline(node);
            return;
        }
        startTag(node, column);
        out.append('>');
        for (Node child = node.getFirstChild(); child != null; child = child.getNextSibling()) {
            out.append('\n');
            laidOut(child, depth + 1);
        }
        out.append('\n').append(" ".repeat(column)).append("</").append(node.getNodeName()).append('>');
    }

    /** True when the element has children and all of them can go on lines of their own. */
    static boolean hasElementContent(Node element) {
        if (!element.hasChildNodes()) {
            return false;
        }
        for (Node child = element.getFirstChild(); child != null; child = child.getNextSibling()) {
            switch (child.getNodeType()) {
                case Node.ELEMENT_NODE, Node.COMMENT_NODE, Node.PROCESSING_INSTRUCTION_NODE -> { }
                default -> {
                    return false;
                }
            }
        }
        return true;
    }

    private void inline(Node node) {
        switch (node.getNodeType()) {
            case Node.ELEMENT_NODE -> {
                startTag(node, -1);
                if (!node.hasChildNodes()) {
                    out.append("/>");
                    return;
                }
                out.append('>');
                for (Node child = node.getFirstChild(); child != null; child = child.getNextSibling()) {
                    inline(child);
                }
                out.append("</").append(node.getNodeName()).append('>');
            }
            case Node.TEXT_NODE -> escape(node.getNodeValue(), false);
            case Node.CDATA_SECTION_NODE -> out.append("<![CDATA[").append(node.getNodeValue()).append("]]>");
            case Node.COMMENT_NODE -> out.append("<!--").append(node.getNodeValue()).append("-->");
            case Node.PROCESSING_INSTRUCTION_NODE -> {
                ProcessingInstruction pi = (ProcessingInstruction) node;
                out.append("<?").append(pi.getTarget());
                if (!pi.getData().isEmpty()) {
                    out.append(' ').append(pi.getData());
                }
                out.append("?>");
            }
            default -> throw new IllegalStateException("The document holds a node of a kind that cannot be printed: "
                    + node.getNodeName());
        }
    }

    /** Writes "<name attributes" without the closing bracket; column -1 means never wrap. */
    private void startTag(Node element, int column) {
        out.append('<').append(element.getNodeName());
        NamedNodeMap attributes = element.getAttributes();
        List<String> written = new ArrayList<>(attributes.getLength());
        int length = column + 1 + element.getNodeName().length() + 1;
        for (int i = 0; i < attributes.getLength(); i++) {
            Attr attribute = (Attr) attributes.item(i);
            int start = out.length();
            out.append(attribute.getName()).append("=\"");
            escape(attribute.getValue(), true);
            out.append('"');
            written.add(out.substring(start));
            out.setLength(start);
            length += 1 + written.get(i).length();
        }
        boolean wrap = column >= 0 && width > 0 && length > width && written.size() > 1;
        for (int i = 0; i < written.size(); i++) {
            if (wrap && i > 0) {
                out.append('\n').append(" ".repeat(column + ATTRIBUTE_CONTINUATION));
            } else {
                out.append(' ');
            }
            out.append(written.get(i));
        }
    }

    private void escape(String text, boolean attribute) {
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '&' -> out.append("&amp;");
                case '<' -> out.append("&lt;");
                case '>' -> out.append("&gt;");
                case '\r' -> out.append("&#13;");
                case '"' -> out.append(attribute ? "&quot;" : "\"");
                case '\n' -> out.append(attribute ? "&#10;" : "\n");
                case '\t' -> out.append(attribute ? "&#9;" : "\t");
                default -> out.append(c);
            }
        }
    }
}
