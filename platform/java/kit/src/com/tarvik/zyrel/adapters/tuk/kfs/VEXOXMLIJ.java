package com.tarvik.zyrel.adapters.tuk.kfs;

import java.nio.charset.Charset;
import java.nio.charset.IllegalCharsetNameException;
import java.util.Objects;
import java.util.Vector;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.w3c.dom.CharacterData;
import org.w3c.dom.DOMException;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;
import org.w3c.dom.ProcessingInstruction;

/**
 * The XML document interface of the kit: static methods that create, parse, navigate, read,
 * change and print {@link VEXOCSRJ} documents. The XML binding for C calls them through JNI by
 * name and signature, so names, argument and result types are fixed; what they do is described
 * here, in one place.
 *
 * <h2>The cursor</h2>
 * Every document has a cursor, the current node: the document node itself or one of its elements.
 * After a document is created or parsed the cursor is on the root element, or on the document when
 * there is no root element. Only the positioning methods ({@code getFirstElement}, the
 * {@code getElement} forms, {@code getElementNext}, {@code getElementWithKey}), {@code addElement}
 * and {@code removeNode} move it; every other method leaves it where it is. A positioning method
 * that finds nothing answers false and leaves the cursor unchanged.
 *
 * <h2>Names, occurrences and keys</h2>
 * <ul>
 * <li>A <b>name</b> matches an element by its tag name exactly as written, prefix included; the
 *     name {@code *} matches every element. Processing instructions are matched by their target
 *     the same way.</li>
 * <li>An <b>occurrence</b> counts from 1: occurrence 2 is the second match. An occurrence below 1
 *     is refused with an {@link IllegalArgumentException}.</li>
 * <li>A <b>key</b> is a path from the cursor to one node, its steps separated by {@code /}: a name
 *     selects the first child element of that name, {@code name[n]} the n-th one, {@code *} and
 *     {@code *[n]} any child element, {@code .} stays and {@code ..} goes to the parent. A key
 *     starting with {@code /} starts at the document node, so {@code /ORDER/LINE[2]} is the second
 *     {@code LINE} of the root element {@code ORDER}. A key may end on the document node (for
 *     example {@code ..} from the root); readers and setters treat that as no element.</li>
 * </ul>
 *
 * <h2>Positioning (true when the cursor moved)</h2>
 * <ul>
 * <li>{@code getFirstElement(doc)}: to the root element.</li>
 * <li>{@code getElement(doc, name[, occurrence])}: to the first (or n-th) element of that name
 *     below the cursor, searched depth-first in document order; the cursor itself is not a
 *     candidate, so from the document node the root is.</li>
 * <li>{@code getElement(doc, key, name[, occurrence])}: the same search below the node the key
 *     selects.</li>
 * <li>{@code getElementNext(doc, name)}: to the nearest following sibling element of that name;
 *     with {@code *}, simply to the next element.</li>
 * <li>{@code getElementWithKey(doc, key)}: to the node the key selects.</li>
 * </ul>
 *
 * <h2>Reading (null when there is nothing of the kind)</h2>
 * <ul>
 * <li>The <b>text</b> of an element is the concatenation of its text and CDATA children, not of
 *     deeper elements: in {@code <A>x<B>y</B>z</A>} the text of A is {@code xz}. An element
 *     without text has the text "" (empty, not null).</li>
 * <li>{@code getText(doc)}: the text of the cursor element; {@code getText(doc, n)}: its n-th text
 *     or CDATA child by itself.</li>
 * <li>{@code getElementText(doc, name[, occurrence])} and {@code getElementText(doc, key, name[,
 *     occurrence])}: the text of the element that the matching {@code getElement} form would move
 *     to, without moving; {@code getElementTextWithKey(doc, key)}: the text of the element the
 *     key selects.</li>
 * <li>{@code getAttribute(doc, name)}: the value of the cursor element's attribute;
 *     {@code getAttribute(doc, key, name)}: of the element the key selects.</li>
 * <li>{@code getCDATASection(doc)}: the content of the cursor's first CDATA child.</li>
 * <li>{@code getComment(doc[, n])}, {@code getPI(doc, target[, n])}: the first (n-th) comment, or
 *     the data of the first (n-th) processing instruction with that target, among the cursor's
 *     children (on the document node: those outside the root element).</li>
 * <li>The <b>After</b> forms look among the cursor's following siblings, nearest first; the
 *     <b>Before</b> forms among its preceding siblings, nearest first. So on the root element,
 *     {@code getCommentBefore} reads the last comment before the root. On the document node
 *     they find nothing.</li>
 * </ul>
 *
 * <h2>Changing (cursor unchanged unless said)</h2>
 * <ul>
 * <li>{@code addElement(doc, name)}: appends a new empty element as the last child of the cursor
 *     and moves the cursor to it. On a document without root element it makes the root.</li>
 * <li>{@code addElementText(doc, name, text)}: appends a new element holding the text as the last
 *     child of the cursor; the cursor stays (it is a leaf, there is nothing to fill in).</li>
 * <li>{@code addText}, {@code addCDATASection}: append a text or CDATA node as the cursor
 *     element's last child.</li>
 * <li>{@code addAttribute(doc, name, value)}: sets the attribute on the cursor element, replacing
 *     any value it had.</li>
 * <li>{@code addComment(doc, text)}, {@code addPI(doc, target, data)}: append as the cursor's last
 *     child (on the document node: after everything else). The <b>After</b>/<b>Before</b> forms
 *     insert right after / right before the cursor element instead, as its sibling.</li>
 * <li>{@code setText(doc, text)}: replaces every text and CDATA child of the cursor element by one
 *     text node, put where the first of them was (last when there was none); the text "" just
 *     removes them. {@code setText(doc, key, text)} does that on the element the key selects,
 *     {@code setElementText(doc, name, text)} on the first element of that name below the
 *     cursor; both answer false when there is no such element.</li>
 * <li>{@code removeNode(doc)}: removes the cursor element with everything in it and moves the
 *     cursor to its parent; false on the document node.</li>
 * </ul>
 * A change that would not survive printing is refused: names that are not XML names, characters
 * XML 1.0 cannot hold, a comment holding {@code --} or ending in {@code -}, a CDATA section holding
 * {@code ]]>}, processing-instruction data holding {@code ?>} or the target {@code xml}, a second
 * root element.
 *
 * <h2>Creating and parsing</h2>
 * <ul>
 * <li>{@code createXMLDocument()}: an empty document (no root element) declaring UTF-8.</li>
 * <li>{@code createXMLDocument(rootName, namespaceURI)}: a document with that root element; a
 *     non-empty namespace URI becomes the root's default namespace ({@code xmlns}).</li>
 * <li>{@code createXMLDocument(rootName, namespaceURI, prefix)}: the same with the root's
 *     identifiers in full: a non-empty prefix makes the root {@code prefix:rootName} with
 *     {@code xmlns:prefix} bound to the namespace URI, which must then be non-empty.</li>
 * <li>{@code createXMLDocument(rootName, namespaceURI, prefix, version, encoding, standalone)}:
 *     every field, each of which may be null: no root element, no namespace, no prefix, version
 *     1.0 (the only version), encoding UTF-8, standalone not declared. The encoding is only the
 *     name the declaration states (it must be one Java knows); {@code standalone} is "yes" or
 *     "no".</li>
 * <li>{@code parse(doc, xml)}: replaces the document's content and declaration by the text's. A
 *     text that is not well-formed, has a document type declaration (DTDs are never processed,
 *     so no entity, external or internal, can be declared) or an XML version other than 1.0 is
 *     refused with an {@link IllegalArgumentException}, and the document stays as it was.</li>
 * <li>{@code parseNoDeclObtained(doc, xml)}: the same for a text that came without its XML
 *     declaration: the document keeps its own declared encoding and standalone value, and a
 *     declaration in the text is not looked at beyond its version.</li>
 * </ul>
 * Whitespace-only text between the children of an element that holds elements and no other text
 * is layout, not content: parsing drops it (unless {@code xml:space="preserve"} is in force), and
 * the formatted print puts it back. Comments, processing instructions and CDATA sections are kept.
 *
 * <h2>Printing</h2>
 * All three forms start with the XML declaration ({@code <?xml version="1.0" encoding="UTF-8"?>},
 * with the document's own encoding and standalone values) and print attributes in name order.
 * <ul>
 * <li>{@code printWithoutFormat(doc)}: the document exactly as held, nothing added.</li>
 * <li>{@code printWithFormat(doc, indent, width)}: the declaration and every top-level node on
 *     lines of their own; an element whose children are only elements, comments and processing
 *     instructions has each child on its own line, {@code indent} columns deeper (0 to 16); any
 *     other element is printed on one line as held, so no text changes. {@code width} is the
 *     line width (0: no limit, else positive): a start tag longer than that puts every attribute
 *     after the first on a line of its own, four columns deeper than the element. Text is never
 *     wrapped. Values out of range are refused with an {@link IllegalArgumentException}.</li>
 * <li>{@code printWithFormat(doc)}: indent {@value #DEFAULT_INDENT}, width
 *     {@value #DEFAULT_WIDTH}.</li>
 * </ul>
 * Parsing any of the three prints gives a document with the same content, save whitespace-only
 * text beside child elements, which is layout as said above. Texts are escaped so that every
 * character comes back, carriage returns and attribute line breaks included. The print is a Java
 * string; the declared encoding is the one its bytes should be written in.
 *
 * <h2>getElementsValues</h2>
 * {@code getElementsValues(names, xml)} parses the XML text (as {@code parse} does, refusing the
 * same texts) and answers a new {@code Vector} with one entry per entry of {@code names}, in the
 * same order: the text of the first element of that name in the document (root included, in
 * document order), or null when it has none. {@code names} holds Strings only; an empty vector
 * gets an empty answer.
 *
 * <h2>Failures</h2>
 * False and null answers mean "not there": no such element, attribute, comment or text. A request
 * that cannot be carried out throws, with a message saying why, which the C binding records:
 * {@link NullPointerException} for a null argument (except the optional fields of the six-string
 * {@code createXMLDocument}), {@link IllegalArgumentException} for a malformed argument or text,
 * {@link IllegalStateException} for a change that needs an element at the cursor while it is on
 * the document node, or a second root element. A refused change leaves the document unchanged.
 */
public final class VEXOXMLIJ {

    /** Indentation of {@code printWithFormat(doc)}. */
    public static final short DEFAULT_INDENT = 2;
    /** Line width of {@code printWithFormat(doc)}. */
    public static final short DEFAULT_WIDTH = 80;
    /** Largest indentation {@code printWithFormat} accepts. */
    public static final short MAX_INDENT = 16;

    private static final String SUBJECT = "XML text";
    private static final Pattern STANDALONE = Pattern.compile("\\sstandalone\\s*=\\s*(['\"])(yes|no)\\1");

    private VEXOXMLIJ() {
    }

    // ---- Creating and parsing ----

    public static VEXOCSRJ createXMLDocument() {
        return new VEXOCSRJ();
    }

    public static VEXOCSRJ createXMLDocument(String rootName, String namespaceURI) {
        return createXMLDocument(rootName, namespaceURI, "");
    }

    public static VEXOCSRJ createXMLDocument(String rootName, String namespaceURI, String prefix) {
        Objects.requireNonNull(rootName, "createXMLDocument: the root name is null");
        Objects.requireNonNull(namespaceURI, "createXMLDocument: the namespace URI is null");
        Objects.requireNonNull(prefix, "createXMLDocument: the prefix is null");
        return createXMLDocument(rootName, namespaceURI, prefix, null, null, null);
    }

    public static VEXOCSRJ createXMLDocument(String rootName, String namespaceURI, String prefix,
            String version, String encoding, String standalone) {
        String uri = namespaceURI == null ? "" : namespaceURI;
        String rootPrefix = prefix == null ? "" : prefix;
        if (version != null && !version.equals("1.0")) {
            throw new IllegalArgumentException("createXMLDocument: XML version <" + version
                    + "> is not supported; only 1.0 is");
        }
        if (standalone != null && !standalone.equals("yes") && !standalone.equals("no")) {
            throw new IllegalArgumentException("createXMLDocument: standalone must be \"yes\" or \"no\", not <"
                    + standalone + ">");
        }
        String declared = encoding == null ? VEXOCSRJ.DEFAULT_ENCODING : encoding;
        if (!isKnownCharset(declared)) {
            throw new IllegalArgumentException("createXMLDocument: <" + declared + "> is not an encoding name Java knows");
        }
        VEXOCSRJ doc = new VEXOCSRJ(SafeXml.newDocument(), declared, standalone);
        if (rootName == null) {
            if (!uri.isEmpty() || !rootPrefix.isEmpty()) {
                throw new IllegalArgumentException("createXMLDocument: a namespace or prefix needs a root element name");
            }
            return doc;
        }
        if (!rootPrefix.isEmpty() && (uri.isEmpty() || rootName.contains(":"))) {
            throw new IllegalArgumentException("createXMLDocument: the prefix <" + rootPrefix
                    + "> needs a namespace URI and a root name without prefix");
        }
        Document document = doc.getDocument();
        String qualified = rootPrefix.isEmpty() ? rootName : rootPrefix + ":" + rootName;
        Element root = dom(() -> document.createElement(qualified));
        if (!uri.isEmpty()) {
            checkText("namespace URI", uri);
            root.setAttribute(rootPrefix.isEmpty() ? "xmlns" : "xmlns:" + rootPrefix, uri);
        }
        document.appendChild(root);
        doc.setCursor(root);
        return doc;
    }

    public static void parse(VEXOCSRJ doc, String xml) {
        Document parsed = parsed(doc, xml, "parse");
        doc.replace(parsed, parsed.getXmlEncoding(), declaredStandalone(xml));
    }

    public static void parseNoDeclObtained(VEXOCSRJ doc, String xml) {
        Document parsed = parsed(doc, xml, "parseNoDeclObtained");
        doc.replace(parsed, doc.getEncoding(), doc.getStandalone());
    }

    // ---- Positioning ----

    public static boolean getFirstElement(VEXOCSRJ doc) {
        return moveTo(doc, doc.getDocument().getDocumentElement());
    }

    public static boolean getElement(VEXOCSRJ doc, String name) {
        return getElement(doc, name, 1);
    }

    public static boolean getElement(VEXOCSRJ doc, String name, int occurrence) {
        return moveTo(doc, below(doc.getCursor(), name, occurrence));
    }

    public static boolean getElement(VEXOCSRJ doc, String key, String name) {
        return getElement(doc, key, name, 1);
    }

    public static boolean getElement(VEXOCSRJ doc, String key, String name, int occurrence) {
        return moveTo(doc, below(XmlKeys.select(doc, key), name, occurrence));
    }

    public static boolean getElementNext(VEXOCSRJ doc, String name) {
        Predicate<Node> named = DomNodes.elementNamed(name);
        Node next = doc.getCursor().getNextSibling();
        while (next != null && !named.test(next)) {
            next = next.getNextSibling();
        }
        return moveTo(doc, next);
    }

    public static boolean getElementWithKey(VEXOCSRJ doc, String key) {
        return moveTo(doc, XmlKeys.select(doc, key));
    }

    // ---- Reading ----

    public static String getAttribute(VEXOCSRJ doc, String name) {
        return attribute(doc.getCursor(), name);
    }

    public static String getAttribute(VEXOCSRJ doc, String key, String name) {
        return attribute(XmlKeys.select(doc, key), name);
    }

    public static String getCDATASection(VEXOCSRJ doc) {
        return data(DomNodes.nthChild(doc.getCursor(), node -> node.getNodeType() == Node.CDATA_SECTION_NODE, 1));
    }

    public static String getComment(VEXOCSRJ doc) {
        return getComment(doc, 1);
    }

    public static String getComment(VEXOCSRJ doc, int occurrence) {
        return data(DomNodes.nthChild(doc.getCursor(), VEXOXMLIJ::isComment, occurrence));
    }

    public static String getCommentAfter(VEXOCSRJ doc) {
        return getCommentAfter(doc, 1);
    }

    public static String getCommentAfter(VEXOCSRJ doc, int occurrence) {
        return data(nthSibling(doc.getCursor(), true, VEXOXMLIJ::isComment, occurrence));
    }

    public static String getCommentBefore(VEXOCSRJ doc) {
        return getCommentBefore(doc, 1);
    }

    public static String getCommentBefore(VEXOCSRJ doc, int occurrence) {
        return data(nthSibling(doc.getCursor(), false, VEXOXMLIJ::isComment, occurrence));
    }

    public static String getElementText(VEXOCSRJ doc, String name) {
        return getElementText(doc, name, 1);
    }

    public static String getElementText(VEXOCSRJ doc, String name, int occurrence) {
        return textOf(below(doc.getCursor(), name, occurrence));
    }

    public static String getElementText(VEXOCSRJ doc, String key, String name) {
        return getElementText(doc, key, name, 1);
    }

    public static String getElementText(VEXOCSRJ doc, String key, String name, int occurrence) {
        return textOf(below(XmlKeys.select(doc, key), name, occurrence));
    }

    public static String getElementTextWithKey(VEXOCSRJ doc, String key) {
        return textOf(XmlKeys.select(doc, key));
    }

    public static String getPI(VEXOCSRJ doc, String target) {
        return getPI(doc, target, 1);
    }

    public static String getPI(VEXOCSRJ doc, String target, int occurrence) {
        return data(DomNodes.nthChild(doc.getCursor(), piNamed(target), occurrence));
    }

    public static String getPIAfter(VEXOCSRJ doc, String target) {
        return getPIAfter(doc, target, 1);
    }

    public static String getPIAfter(VEXOCSRJ doc, String target, int occurrence) {
        return data(nthSibling(doc.getCursor(), true, piNamed(target), occurrence));
    }

    public static String getPIBefore(VEXOCSRJ doc, String target) {
        return getPIBefore(doc, target, 1);
    }

    public static String getPIBefore(VEXOCSRJ doc, String target, int occurrence) {
        return data(nthSibling(doc.getCursor(), false, piNamed(target), occurrence));
    }

    public static String getText(VEXOCSRJ doc) {
        return textOf(doc.getCursor());
    }

    public static String getText(VEXOCSRJ doc, int occurrence) {
        return data(DomNodes.nthChild(doc.getCursor(), VEXOXMLIJ::isText, occurrence));
    }

    public static Vector<String> getElementsValues(Vector<?> names, String xml) {
        Objects.requireNonNull(names, "getElementsValues: the names are null");
        Objects.requireNonNull(xml, "getElementsValues: the XML text is null");
        Document document = parsedText(xml);
        Vector<String> values = new Vector<>(names.size());
        for (Object name : names) {
            if (!(name instanceof String elementName)) {
                throw new IllegalArgumentException("getElementsValues: the names must be Strings, not <" + name + ">");
            }
            values.add(textOf(below(document, elementName, 1)));
        }
        return values;
    }

    // ---- Changing ----

    public static boolean addAttribute(VEXOCSRJ doc, String name, String value) {
        Element element = cursorElement(doc, "addAttribute");
        checkText("attribute value", value);
        Objects.requireNonNull(name, "addAttribute: the attribute name is null");
        dom(() -> {
            element.setAttribute(name, value);
            return null;
        });
        return true;
    }

    public static boolean addCDATASection(VEXOCSRJ doc, String text) {
        Element element = cursorElement(doc, "addCDATASection");
        checkText("CDATA section", text);
        if (text.contains("]]>")) {
            throw new IllegalArgumentException("addCDATASection: a CDATA section cannot hold \"]]>\"");
        }
        element.appendChild(doc.getDocument().createCDATASection(text));
        return true;
    }

    public static boolean addComment(VEXOCSRJ doc, String text) {
        return append(doc, comment(doc, text));
    }

    public static boolean addCommentAfter(VEXOCSRJ doc, String text) {
        return insertBeside(doc, comment(doc, text), true, "addCommentAfter");
    }

    public static boolean addCommentBefore(VEXOCSRJ doc, String text) {
        return insertBeside(doc, comment(doc, text), false, "addCommentBefore");
    }

    public static boolean addElement(VEXOCSRJ doc, String name) {
        Element element = newElement(doc, name);
        append(doc, element);
        doc.setCursor(element);
        return true;
    }

    public static boolean addElementText(VEXOCSRJ doc, String name, String text) {
        checkText("element text", text);
        Element element = newElement(doc, name);
        if (!text.isEmpty()) {
            element.appendChild(doc.getDocument().createTextNode(text));
        }
        return append(doc, element);
    }

    public static boolean addPI(VEXOCSRJ doc, String target, String data) {
        return append(doc, pi(doc, target, data));
    }

    public static boolean addPIAfter(VEXOCSRJ doc, String target, String data) {
        return insertBeside(doc, pi(doc, target, data), true, "addPIAfter");
    }

    public static boolean addPIBefore(VEXOCSRJ doc, String target, String data) {
        return insertBeside(doc, pi(doc, target, data), false, "addPIBefore");
    }

    public static boolean addText(VEXOCSRJ doc, String text) {
        Element element = cursorElement(doc, "addText");
        checkText("text", text);
        element.appendChild(doc.getDocument().createTextNode(text));
        return true;
    }

    public static boolean removeNode(VEXOCSRJ doc) {
        Element element = doc.getCursorElement();
        if (element == null) {
            return false;
        }
        Node parent = element.getParentNode();
        parent.removeChild(element);
        doc.setCursor(parent);
        return true;
    }

    public static boolean setElementText(VEXOCSRJ doc, String name, String text) {
        checkText("element text", text);
        return replaceText(doc, below(doc.getCursor(), name, 1), text);
    }

    public static boolean setText(VEXOCSRJ doc, String key, String text) {
        checkText("text", text);
        return replaceText(doc, XmlKeys.select(doc, key), text);
    }

    public static boolean setText(VEXOCSRJ doc, String text) {
        Element element = cursorElement(doc, "setText");
        checkText("text", text);
        return replaceText(doc, element, text);
    }

    // ---- Printing ----

    public static String printWithFormat(VEXOCSRJ doc) {
        return printWithFormat(doc, DEFAULT_INDENT, DEFAULT_WIDTH);
    }

    public static String printWithFormat(VEXOCSRJ doc, short indent, short width) {
        Objects.requireNonNull(doc, "printWithFormat: the document is null");
        if (indent < 0 || indent > MAX_INDENT) {
            throw new IllegalArgumentException("printWithFormat: indent " + indent + " is outside 0.." + MAX_INDENT);
        }
        if (width < 0) {
            throw new IllegalArgumentException("printWithFormat: line width " + width + " is negative");
        }
        return XmlPrinter.formatted(doc, indent, width);
    }

    public static String printWithoutFormat(VEXOCSRJ doc) {
        Objects.requireNonNull(doc, "printWithoutFormat: the document is null");
        return XmlPrinter.unformatted(doc);
    }

    // ---- The model's pieces ----

    private static Document parsed(VEXOCSRJ doc, String xml, String method) {
        Objects.requireNonNull(doc, method + ": the document is null");
        Objects.requireNonNull(xml, method + ": the XML text is null");
        return parsedText(xml);
    }

    /** Parses outside text as this class's model holds it: XML 1.0, layout dropped. */
    private static Document parsedText(String xml) {
        Document parsed = parseVersion10(xml, SUBJECT);
        dropLayout(parsed.getDocumentElement(), false);
        return parsed;
    }

    /** Parses outside text safely, refusing any XML version but 1.0, the only one this model prints. */
    static Document parseVersion10(String xml, String subject) {
        Document parsed = SafeXml.parse(xml, subject);
        if (!"1.0".equals(parsed.getXmlVersion())) {
            throw new IllegalArgumentException(subject + " has XML version " + parsed.getXmlVersion()
                    + "; only 1.0 is supported");
        }
        return parsed;
    }

    /** The standalone value the text's XML declaration states, or null; the DOM cannot tell "no" from none. */
    static String declaredStandalone(String xml) {
        int end = xml.startsWith("<?xml") ? xml.indexOf("?>") : -1;
        Matcher standalone = STANDALONE.matcher(end < 0 ? "" : xml.substring(0, end));
        return standalone.find() ? standalone.group(2) : null;
    }

    /** Removes whitespace-only text between the children of elements that hold elements and no other text. */
    private static void dropLayout(Element element, boolean preserved) {
        String space = element.getAttribute("xml:space");
        boolean preserve = space.isEmpty() ? preserved : space.equals("preserve");
        boolean hasElement = false;
        boolean hasOtherText = false;
        for (Node child = element.getFirstChild(); child != null; child = child.getNextSibling()) {
            switch (child.getNodeType()) {
                case Node.ELEMENT_NODE -> {
                    hasElement = true;
                    dropLayout((Element) child, preserve);
                }
                case Node.TEXT_NODE -> hasOtherText |= !child.getNodeValue().isBlank();
                case Node.CDATA_SECTION_NODE -> hasOtherText = true;
                default -> { }
            }
        }
        if (preserve || !hasElement || hasOtherText) {
            return;
        }
        Node child = element.getFirstChild();
        while (child != null) {
            Node next = child.getNextSibling();
            if (child.getNodeType() == Node.TEXT_NODE) {
                element.removeChild(child);
            }
            child = next;
        }
    }

    private static boolean moveTo(VEXOCSRJ doc, Node node) {
        if (node == null) {
            return false;
        }
        doc.setCursor(node);
        return true;
    }

    /** The n-th element of that name below the node, depth-first in document order; null when there is none. */
    private static Element below(Node from, String name, int occurrence) {
        Predicate<Node> named = DomNodes.elementNamed(name);
        int wanted = DomNodes.checkOccurrence(occurrence);
        return from == null ? null : DomNodes.nthInDocumentOrder(from, false, named, wanted);
    }

    private static Node nthSibling(Node start, boolean forward, Predicate<Node> wanted, int occurrence) {
        int count = DomNodes.checkOccurrence(occurrence);
        for (Node node = step(start, forward); node != null; node = step(node, forward)) {
            if (wanted.test(node) && --count == 0) {
                return node;
            }
        }
        return null;
    }

    private static Node step(Node node, boolean forward) {
        return forward ? node.getNextSibling() : node.getPreviousSibling();
    }

    private static Predicate<Node> piNamed(String target) {
        Objects.requireNonNull(target, "the processing instruction target is null");
        return node -> node instanceof ProcessingInstruction pi && (DomNodes.ANY.equals(target) || target.equals(pi.getTarget()));
    }

    private static boolean isComment(Node node) {
        return node.getNodeType() == Node.COMMENT_NODE;
    }

    private static boolean isText(Node node) {
        return node.getNodeType() == Node.TEXT_NODE || node.getNodeType() == Node.CDATA_SECTION_NODE;
    }

    private static String attribute(Node node, String name) {
        Objects.requireNonNull(name, "the attribute name is null");
        return node instanceof Element element && element.hasAttribute(name) ? element.getAttribute(name) : null;
    }

    /** The data of a comment, processing instruction, text or CDATA node; null for none. */
    private static String data(Node node) {
        if (node instanceof ProcessingInstruction pi) {
            return pi.getData();
        }
        return node instanceof CharacterData characters ? characters.getData() : null;
    }

    /** The text of an element: its text and CDATA children joined; null when the node is not an element. */
    static String textOf(Node node) {
        if (!(node instanceof Element)) {
            return null;
        }
        StringBuilder text = new StringBuilder();
        for (Node child = node.getFirstChild(); child != null; child = child.getNextSibling()) {
            if (isText(child)) {
                text.append(child.getNodeValue());
            }
        }
        return text.toString();
    }

    private static boolean replaceText(VEXOCSRJ doc, Node node, String text) {
        if (!(node instanceof Element element)) {
            return false;
        }
        Node place = null;
        Node child = element.getFirstChild();
        while (child != null) {
            Node next = child.getNextSibling();
            if (isText(child)) {
                if (place == null) {
                    place = next;
                }
                element.removeChild(child);
            }
            child = next;
        }
        if (!text.isEmpty()) {
            element.insertBefore(doc.getDocument().createTextNode(text), place);
        }
        return true;
    }

    static Element cursorElement(VEXOCSRJ doc, String method) {
        Element element = doc.getCursorElement();
        if (element == null) {
            throw new IllegalStateException(method + ": the cursor is on the document, not on an element");
        }
        return element;
    }

    private static Element newElement(VEXOCSRJ doc, String name) {
        Objects.requireNonNull(name, "the element name is null");
        if (doc.getCursor() instanceof Document document && document.getDocumentElement() != null) {
            throw new IllegalStateException("The document already has the root element <"
                    + document.getDocumentElement().getNodeName() + ">; it can have only one");
        }
        return dom(() -> doc.getDocument().createElement(name));
    }

    private static Node comment(VEXOCSRJ doc, String text) {
        checkText("comment", text);
        if (text.contains("--") || text.endsWith("-")) {
            throw new IllegalArgumentException("A comment cannot hold \"--\" or end with \"-\": <" + text + ">");
        }
        return doc.getDocument().createComment(text);
    }

    private static Node pi(VEXOCSRJ doc, String target, String data) {
        Objects.requireNonNull(target, "the processing instruction target is null");
        checkText("processing instruction data", data);
        if (target.equalsIgnoreCase("xml")) {
            throw new IllegalArgumentException("The processing instruction target <" + target + "> is reserved");
        }
        if (data.contains("?>")) {
            throw new IllegalArgumentException("Processing instruction data cannot hold \"?>\"");
        }
        return dom(() -> doc.getDocument().createProcessingInstruction(target, data));
    }

    private static boolean append(VEXOCSRJ doc, Node node) {
        doc.getCursor().appendChild(node);
        return true;
    }

    private static boolean insertBeside(VEXOCSRJ doc, Node node, boolean after, String method) {
        Element element = cursorElement(doc, method);
        element.getParentNode().insertBefore(node, after ? element.getNextSibling() : element);
        return true;
    }

    private static void checkText(String what, String text) {
        Objects.requireNonNull(text, "the " + what + " is null");
        if (!SafeXml.isXmlText(text)) {
            throw new IllegalArgumentException("The " + what + " holds a character XML 1.0 cannot carry");
        }
    }

    private static boolean isKnownCharset(String name) {
        try {
            return Charset.isSupported(name);
        } catch (IllegalCharsetNameException e) {
            return false;
        }
    }

    /** Runs a DOM call, turning its refusal of a name or change into an IllegalArgumentException. */
    private static <T> T dom(DomCall<T> call) {
        try {
            return call.run();
        } catch (DOMException e) {
            throw new IllegalArgumentException(e.getMessage(), e);
        }
    }

    @FunctionalInterface
    private interface DomCall<T> {
        T run();
    }
}
