package com.tarvik.zyrel.adapters.tuk.kfs;

import java.io.IOException;
import java.io.StringReader;
import java.io.UncheckedIOException;
import javax.xml.XMLConstants;
import javax.xml.parsers.DocumentBuilder;
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.parsers.ParserConfigurationException;
import org.w3c.dom.Document;
import org.xml.sax.InputSource;
import org.xml.sax.SAXException;
import org.xml.sax.SAXParseException;
import org.xml.sax.helpers.DefaultHandler;

/**
 * The kit's one way of parsing XML text that comes from outside, and of making empty documents.
 *
 * <p>Outside text cannot reach anything else through the parser: a document type declaration is
 * refused, so there are no entities except the five predefined ones and character references
 * (entity expansion is bounded by the length of the text), no external DTD, schema or entity is
 * ever loaded, nothing is fetched from the network or the file system, and XInclude is off.
 * Elements may nest at most {@value #MAX_ELEMENT_DEPTH} deep.
 */
final class SafeXml {

    /** Deepest element nesting a parsed text may have. */
    static final int MAX_ELEMENT_DEPTH = 1000;

    private SafeXml() {
    }

    /**
     * Parses outside text into a new document.
     *
     * @param xml the text
     * @param subject how error messages name the text, for example "Message XML"
     * @return the document; comments and CDATA sections are kept as nodes
     * @throws IllegalArgumentException when the text is not well-formed or has a document type
     *     declaration; the message starts with {@code subject} and tells where and why
     */
    static Document parse(String xml, String subject) {
        DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
        try {
            factory.setFeature(XMLConstants.FEATURE_SECURE_PROCESSING, true);
            factory.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
            factory.setFeature("http://xml.org/sax/features/external-general-entities", false);
            factory.setFeature("http://xml.org/sax/features/external-parameter-entities", false);
            factory.setFeature("http://apache.org/xml/features/nonvalidating/load-external-dtd", false);
        } catch (ParserConfigurationException e) {
            throw new IllegalStateException("The XML parser cannot be made safe: " + e.getMessage(), e);
        }
        factory.setAttribute(XMLConstants.ACCESS_EXTERNAL_DTD, "");
        factory.setAttribute(XMLConstants.ACCESS_EXTERNAL_SCHEMA, "");
        factory.setAttribute("http://www.oracle.com/xml/jaxp/properties/maxElementDepth",
                Integer.toString(MAX_ELEMENT_DEPTH));
        factory.setXIncludeAware(false);
        factory.setExpandEntityReferences(false);
        DocumentBuilder builder = newDocumentBuilder(factory);
        // The default handler reports nothing itself and throws on fatal errors; the JDK's own
        // would also print every error to standard error.
        builder.setErrorHandler(new DefaultHandler());
        try {
            return builder.parse(new InputSource(new StringReader(xml)));
        } catch (SAXParseException e) {
            throw new IllegalArgumentException(subject + " is malformed at line " + e.getLineNumber()
                    + ", column " + e.getColumnNumber() + ": " + e.getMessage(), e);
        } catch (SAXException e) {
            throw new IllegalArgumentException(subject + " is malformed: " + e.getMessage(), e);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /** A new document without any node. */
    static Document newDocument() {
        return newDocumentBuilder(DocumentBuilderFactory.newInstance()).newDocument();
    }

    /** The characters XML 1.0 allows in a document. */
    static boolean isXmlCharacter(int codePoint) {
        return codePoint == '\t' || codePoint == '\n' || codePoint == '\r'
                || (codePoint >= 0x20 && codePoint <= 0xD7FF)
                || (codePoint >= 0xE000 && codePoint <= 0xFFFD)
                || codePoint >= 0x10000;
    }

    /** True when every character of the text is one XML 1.0 allows. */
    static boolean isXmlText(String text) {
        return text.codePoints().allMatch(SafeXml::isXmlCharacter);
    }

    private static DocumentBuilder newDocumentBuilder(DocumentBuilderFactory factory) {
        try {
            return factory.newDocumentBuilder();
        } catch (ParserConfigurationException e) {
            throw new IllegalStateException("No XML document builder: " + e.getMessage(), e);
        }
    }
}
