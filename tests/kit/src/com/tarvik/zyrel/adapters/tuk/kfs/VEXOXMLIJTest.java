package com.tarvik.zyrel.adapters.tuk.kfs;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.Modifier;
import java.util.List;
import java.util.Set;
import java.util.Vector;
import java.util.function.Consumer;
import java.util.function.Function;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.w3c.dom.Node;

class VEXOXMLIJTest {

    private static final String DOC = "Lcom/tarvik/zyrel/adapters/tuk/kfs/VEXOCSRJ;";
    private static final String S = "Ljava/lang/String;";

    /** An order with comments and processing instructions around and inside, laid out with whitespace. */
    static final String ORDER = """
            <?xml version="1.0" encoding="UTF-8"?>
            <!--before root-->
            <?app first?>
            <ORDER id="7" xmlns:x="urn:x">
              <!--lines follow-->
              <LINE no="1"><ITEM>bolt</ITEM><QTY>10</QTY></LINE>
              <?note one?>
              <LINE no="2"><ITEM>nut</ITEM><QTY>20</QTY><NOTE>a<![CDATA[<b>]]>c</NOTE></LINE>
              <!--after lines-->
              <?note two?>
              <x:TOTAL>30</x:TOTAL>
            </ORDER>
            <!--after root-->""";

    static VEXOCSRJ order() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(doc, ORDER);
        return doc;
    }

    /** Where the cursor is, as a key from the document: "/" or "/ORDER/LINE[2]". */
    static String cursor(VEXOCSRJ doc) {
        StringBuilder path = new StringBuilder();
        for (Node node = doc.getCursor(); node.getParentNode() != null; node = node.getParentNode()) {
            int index = 1;
            for (Node sibling = node.getPreviousSibling(); sibling != null; sibling = sibling.getPreviousSibling()) {
                if (sibling.getNodeName().equals(node.getNodeName())) {
                    index++;
                }
            }
            path.insert(0, "/" + node.getNodeName() + (index > 1 ? "[" + index + "]" : ""));
        }
        return path.length() == 0 ? "/" : path.toString();
    }

    static void moveTo(VEXOCSRJ doc, String key) {
        assertTrue(VEXOXMLIJ.getElementWithKey(doc, key), key);
    }

    @Test
    void offersExactlyTheStaticMethodsTheCBindingLooksUp() {
        Set<String> expected = Set.of(
                "addAttribute(" + DOC + S + S + ")Z", "addCDATASection(" + DOC + S + ")Z",
                "addComment(" + DOC + S + ")Z", "addCommentAfter(" + DOC + S + ")Z",
                "addCommentBefore(" + DOC + S + ")Z", "addElement(" + DOC + S + ")Z",
                "addElementText(" + DOC + S + S + ")Z", "addPI(" + DOC + S + S + ")Z",
                "addPIAfter(" + DOC + S + S + ")Z", "addPIBefore(" + DOC + S + S + ")Z",
                "addText(" + DOC + S + ")Z",
                "createXMLDocument(" + S + S + ")" + DOC, "createXMLDocument(" + S + S + S + ")" + DOC,
                "createXMLDocument(" + S.repeat(6) + ")" + DOC, "createXMLDocument()" + DOC,
                "getAttribute(" + DOC + S + ")" + S, "getAttribute(" + DOC + S + S + ")" + S,
                "getCDATASection(" + DOC + ")" + S,
                "getComment(" + DOC + ")" + S, "getComment(" + DOC + "I)" + S,
                "getCommentAfter(" + DOC + ")" + S, "getCommentAfter(" + DOC + "I)" + S,
                "getCommentBefore(" + DOC + ")" + S, "getCommentBefore(" + DOC + "I)" + S,
                "getElement(" + DOC + S + ")Z", "getElement(" + DOC + S + "I)Z",
                "getElement(" + DOC + S + S + ")Z", "getElement(" + DOC + S + S + "I)Z",
                "getElementNext(" + DOC + S + ")Z",
                "getElementsValues(Ljava/util/Vector;" + S + ")Ljava/util/Vector;",
                "getElementText(" + DOC + S + ")" + S, "getElementText(" + DOC + S + "I)" + S,
                "getElementText(" + DOC + S + S + ")" + S, "getElementText(" + DOC + S + S + "I)" + S,
                "getElementTextWithKey(" + DOC + S + ")" + S, "getElementWithKey(" + DOC + S + ")Z",
                "getFirstElement(" + DOC + ")Z",
                "getPI(" + DOC + S + ")" + S, "getPI(" + DOC + S + "I)" + S,
                "getPIAfter(" + DOC + S + ")" + S, "getPIAfter(" + DOC + S + "I)" + S,
                "getPIBefore(" + DOC + S + ")" + S, "getPIBefore(" + DOC + S + "I)" + S,
                "getText(" + DOC + ")" + S, "getText(" + DOC + "I)" + S,
                "parse(" + DOC + S + ")V", "parseNoDeclObtained(" + DOC + S + ")V",
                "printWithFormat(" + DOC + ")" + S, "printWithFormat(" + DOC + "SS)" + S,
                "printWithoutFormat(" + DOC + ")" + S, "removeNode(" + DOC + ")Z",
                "setElementText(" + DOC + S + S + ")Z", "setText(" + DOC + S + S + ")Z",
                "setText(" + DOC + S + ")Z");
        assertEquals(54, expected.size());
        assertEquals(expected.stream().map(method -> "static " + method).collect(Collectors.toSet()),
                JniSignatures.publicMethods(VEXOXMLIJ.class));
        assertTrue(Modifier.isPublic(BRXXMLIINIT.class.getModifiers()));
        assertTrue(Modifier.isPublic(VEXOCSRJ.class.getModifiers()));
    }

    static Stream<Arguments> positioning() {
        return Stream.of(
                Arguments.of("/ORDER", "first element", (Function<VEXOCSRJ, Boolean>) VEXOXMLIJ::getFirstElement, "/ORDER"),
                Arguments.of("/ORDER/LINE[2]/QTY", "first element from deep", (Function<VEXOCSRJ, Boolean>) VEXOXMLIJ::getFirstElement, "/ORDER"),
                Arguments.of("/ORDER", "first by name", f(d -> VEXOXMLIJ.getElement(d, "LINE")), "/ORDER/LINE"),
                Arguments.of("/ORDER", "descendant by name", f(d -> VEXOXMLIJ.getElement(d, "QTY")), "/ORDER/LINE/QTY"),
                Arguments.of("/ORDER", "second occurrence", f(d -> VEXOXMLIJ.getElement(d, "QTY", 2)), "/ORDER/LINE[2]/QTY"),
                Arguments.of("/ORDER", "any element", f(d -> VEXOXMLIJ.getElement(d, "*", 4)), "/ORDER/LINE[2]"),
                Arguments.of("/ORDER", "prefixed name", f(d -> VEXOXMLIJ.getElement(d, "x:TOTAL")), "/ORDER/x:TOTAL"),
                Arguments.of("/", "root from the document", f(d -> VEXOXMLIJ.getElement(d, "ORDER")), "/ORDER"),
                Arguments.of("/ORDER", "cursor itself is no candidate", f(d -> VEXOXMLIJ.getElement(d, "ORDER")), null),
                Arguments.of("/ORDER", "occurrence past the last", f(d -> VEXOXMLIJ.getElement(d, "LINE", 3)), null),
                Arguments.of("/ORDER/LINE", "not below the cursor", f(d -> VEXOXMLIJ.getElement(d, "TOTAL")), null),
                Arguments.of("/ORDER", "below a key", f(d -> VEXOXMLIJ.getElement(d, "LINE[2]", "ITEM")), "/ORDER/LINE[2]/ITEM"),
                Arguments.of("/ORDER", "below a key, occurrence", f(d -> VEXOXMLIJ.getElement(d, "/ORDER", "ITEM", 2)), "/ORDER/LINE[2]/ITEM"),
                Arguments.of("/ORDER", "below a missing key", f(d -> VEXOXMLIJ.getElement(d, "LINE[3]", "ITEM")), null),
                Arguments.of("/ORDER/LINE", "next sibling by name", f(d -> VEXOXMLIJ.getElementNext(d, "LINE")), "/ORDER/LINE[2]"),
                Arguments.of("/ORDER/LINE[2]", "next sibling, any", f(d -> VEXOXMLIJ.getElementNext(d, "*")), "/ORDER/x:TOTAL"),
                Arguments.of("/ORDER/LINE[2]", "no next of that name", f(d -> VEXOXMLIJ.getElementNext(d, "LINE")), null),
                Arguments.of("/", "document has no sibling", f(d -> VEXOXMLIJ.getElementNext(d, "*")), null),
                Arguments.of("/ORDER/LINE[2]/QTY", "key up and over", f(d -> VEXOXMLIJ.getElementWithKey(d, "../../LINE/ITEM")), "/ORDER/LINE/ITEM"),
                Arguments.of("/ORDER/LINE[2]", "key from the document", f(d -> VEXOXMLIJ.getElementWithKey(d, "/ORDER/*[3]")), "/ORDER/x:TOTAL"),
                Arguments.of("/ORDER", "key to the document", f(d -> VEXOXMLIJ.getElementWithKey(d, "..")), "/"),
                Arguments.of("/ORDER", "key that selects nothing", f(d -> VEXOXMLIJ.getElementWithKey(d, "LINE/QTY[2]")), null));
    }

    static Function<VEXOCSRJ, Boolean> f(Function<VEXOCSRJ, Boolean> call) {
        return call;
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource
    void positioning(String from, String what, Function<VEXOCSRJ, Boolean> call, String expected) {
        VEXOCSRJ doc = order();
        moveTo(doc, from);
        assertEquals(expected != null, call.apply(doc));
        assertEquals(expected != null ? expected : from, cursor(doc), "cursor unchanged when nothing is found");
    }

    static Stream<Arguments> reading() {
        return Stream.of(
                Arguments.of("/ORDER", "attribute", s(d -> VEXOXMLIJ.getAttribute(d, "id")), "7"),
                Arguments.of("/ORDER", "missing attribute", s(d -> VEXOXMLIJ.getAttribute(d, "no")), null),
                Arguments.of("/", "attribute of the document", s(d -> VEXOXMLIJ.getAttribute(d, "id")), null),
                Arguments.of("/ORDER", "attribute at a key", s(d -> VEXOXMLIJ.getAttribute(d, "LINE[2]", "no")), "2"),
                Arguments.of("/ORDER", "attribute at a missing key", s(d -> VEXOXMLIJ.getAttribute(d, "LINE[9]", "no")), null),
                Arguments.of("/ORDER/LINE[2]/NOTE", "text joins text and CDATA", s(VEXOXMLIJ::getText), "a<b>c"),
                Arguments.of("/ORDER/LINE[2]/NOTE", "second text child", s(d -> VEXOXMLIJ.getText(d, 2)), "<b>"),
                Arguments.of("/ORDER/LINE[2]/NOTE", "no fourth text child", s(d -> VEXOXMLIJ.getText(d, 4)), null),
                Arguments.of("/ORDER/LINE", "element without text has empty text", s(VEXOXMLIJ::getText), ""),
                Arguments.of("/", "the document has no text", s(VEXOXMLIJ::getText), null),
                Arguments.of("/ORDER/LINE[2]/NOTE", "CDATA section", s(VEXOXMLIJ::getCDATASection), "<b>"),
                Arguments.of("/ORDER", "no CDATA section", s(VEXOXMLIJ::getCDATASection), null),
                Arguments.of("/ORDER", "element text by name", s(d -> VEXOXMLIJ.getElementText(d, "ITEM")), "bolt"),
                Arguments.of("/ORDER", "element text, occurrence", s(d -> VEXOXMLIJ.getElementText(d, "ITEM", 2)), "nut"),
                Arguments.of("/ORDER", "element text, missing", s(d -> VEXOXMLIJ.getElementText(d, "PRICE")), null),
                Arguments.of("/ORDER", "element text below a key", s(d -> VEXOXMLIJ.getElementText(d, "LINE[2]", "QTY")), "20"),
                Arguments.of("/", "element text below a key, occurrence", s(d -> VEXOXMLIJ.getElementText(d, "ORDER", "*", 2)), "bolt"),
                Arguments.of("/ORDER", "element text at a key", s(d -> VEXOXMLIJ.getElementTextWithKey(d, "x:TOTAL")), "30"),
                Arguments.of("/ORDER", "key ending on the document", s(d -> VEXOXMLIJ.getElementTextWithKey(d, "..")), null),
                Arguments.of("/ORDER", "comment child", s(VEXOXMLIJ::getComment), "lines follow"),
                Arguments.of("/ORDER", "second comment child", s(d -> VEXOXMLIJ.getComment(d, 2)), "after lines"),
                Arguments.of("/", "document-level comment", s(d -> VEXOXMLIJ.getComment(d, 2)), "after root"),
                Arguments.of("/ORDER", "comment after the root", s(VEXOXMLIJ::getCommentAfter), "after root"),
                Arguments.of("/ORDER", "comment before the root", s(VEXOXMLIJ::getCommentBefore), "before root"),
                Arguments.of("/ORDER/LINE", "comment after, nearest first", s(VEXOXMLIJ::getCommentAfter), "after lines"),
                Arguments.of("/ORDER/x:TOTAL", "comment before, second nearest", s(d -> VEXOXMLIJ.getCommentBefore(d, 2)), "lines follow"),
                Arguments.of("/ORDER/x:TOTAL", "no comment after", s(VEXOXMLIJ::getCommentAfter), null),
                Arguments.of("/", "document has no siblings", s(VEXOXMLIJ::getCommentBefore), null),
                Arguments.of("/ORDER", "PI child by target", s(d -> VEXOXMLIJ.getPI(d, "note")), "one"),
                Arguments.of("/ORDER", "PI child, occurrence", s(d -> VEXOXMLIJ.getPI(d, "note", 2)), "two"),
                Arguments.of("/", "document-level PI, any target", s(d -> VEXOXMLIJ.getPI(d, "*")), "first"),
                Arguments.of("/ORDER/LINE", "PI after", s(d -> VEXOXMLIJ.getPIAfter(d, "note")), "one"),
                Arguments.of("/ORDER/LINE", "PI after, occurrence", s(d -> VEXOXMLIJ.getPIAfter(d, "note", 2)), "two"),
                Arguments.of("/ORDER/x:TOTAL", "PI before, second nearest", s(d -> VEXOXMLIJ.getPIBefore(d, "note", 2)), "one"),
                Arguments.of("/ORDER", "PI before the root", s(d -> VEXOXMLIJ.getPIBefore(d, "app")), "first"),
                Arguments.of("/ORDER", "PI of another target", s(d -> VEXOXMLIJ.getPIBefore(d, "note")), null));
    }

    static Function<VEXOCSRJ, String> s(Function<VEXOCSRJ, String> call) {
        return call;
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource
    void reading(String from, String what, Function<VEXOCSRJ, String> call, String expected) {
        VEXOCSRJ doc = order();
        moveTo(doc, from);
        assertEquals(expected, call.apply(doc));
        assertEquals(from, cursor(doc), "reading never moves the cursor");
    }

    static Stream<Arguments> changing() {
        return Stream.of(
                Arguments.of("/R/A", "element appended, cursor moves in",
                        c(d -> VEXOXMLIJ.addElement(d, "N")), "<R><A>t<B/><N/></A><C/></R>", "/R/A/N"),
                Arguments.of("/R/A", "element with text appended, cursor stays",
                        c(d -> VEXOXMLIJ.addElementText(d, "N", "v")), "<R><A>t<B/><N>v</N></A><C/></R>", "/R/A"),
                Arguments.of("/R/A", "text appended", c(d -> VEXOXMLIJ.addText(d, "u")), "<R><A>t<B/>u</A><C/></R>", "/R/A"),
                Arguments.of("/R/A", "CDATA appended", c(d -> VEXOXMLIJ.addCDATASection(d, "<&>")),
                        "<R><A>t<B/><![CDATA[<&>]]></A><C/></R>", "/R/A"),
                Arguments.of("/R/A", "attribute added", c(d -> VEXOXMLIJ.addAttribute(d, "k", "v\"1")),
                        "<R><A k=\"v&quot;1\">t<B/></A><C/></R>", "/R/A"),
                Arguments.of("/R/A", "comment appended", c(d -> VEXOXMLIJ.addComment(d, "c")), "<R><A>t<B/><!--c--></A><C/></R>", "/R/A"),
                Arguments.of("/R/A", "comment after", c(d -> VEXOXMLIJ.addCommentAfter(d, "c")), "<R><A>t<B/></A><!--c--><C/></R>", "/R/A"),
                Arguments.of("/R/A", "comment before", c(d -> VEXOXMLIJ.addCommentBefore(d, "c")), "<R><!--c--><A>t<B/></A><C/></R>", "/R/A"),
                Arguments.of("/", "comment at document level", c(d -> VEXOXMLIJ.addComment(d, "c")), "<R><A>t<B/></A><C/></R><!--c-->", "/"),
                Arguments.of("/R/A", "PI appended", c(d -> VEXOXMLIJ.addPI(d, "p", "d")), "<R><A>t<B/><?p d?></A><C/></R>", "/R/A"),
                Arguments.of("/R/C", "PI after", c(d -> VEXOXMLIJ.addPIAfter(d, "p", "")), "<R><A>t<B/></A><C/><?p?></R>", "/R/C"),
                Arguments.of("/R", "PI before the root", c(d -> VEXOXMLIJ.addPIBefore(d, "p", "d")), "<?p d?><R><A>t<B/></A><C/></R>", "/R"),
                Arguments.of("/R/A", "text replaced", c(d -> VEXOXMLIJ.setText(d, "new")), "<R><A>new<B/></A><C/></R>", "/R/A"),
                Arguments.of("/R/A", "text removed", c(d -> VEXOXMLIJ.setText(d, "")), "<R><A><B/></A><C/></R>", "/R/A"),
                Arguments.of("/R", "text set at a key", c(d -> VEXOXMLIJ.setText(d, "C", "x")), "<R><A>t<B/></A><C>x</C></R>", "/R"),
                Arguments.of("/R", "text set by element name", c(d -> VEXOXMLIJ.setElementText(d, "B", "x")), "<R><A>t<B>x</B></A><C/></R>", "/R"),
                Arguments.of("/R/A", "element removed, cursor to its parent", c(VEXOXMLIJ::removeNode), "<R><C/></R>", "/R"),
                Arguments.of("/R", "root removed", c(VEXOXMLIJ::removeNode), "", "/"),
                Arguments.of("/R", "missing key: nothing set", c(d -> !VEXOXMLIJ.setText(d, "D", "x")), "<R><A>t<B/></A><C/></R>", "/R"),
                Arguments.of("/R", "missing name: nothing set", c(d -> !VEXOXMLIJ.setElementText(d, "D", "x")), "<R><A>t<B/></A><C/></R>", "/R"),
                Arguments.of("/", "nothing to remove on the document", c(d -> !VEXOXMLIJ.removeNode(d)), "<R><A>t<B/></A><C/></R>", "/"));
    }

    static Function<VEXOCSRJ, Boolean> c(Function<VEXOCSRJ, Boolean> call) {
        return call;
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource
    void changing(String from, String what, Function<VEXOCSRJ, Boolean> call, String expected, String cursor) {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parseNoDeclObtained(doc, "<R><A>t<B/></A><C/></R>");
        moveTo(doc, from);
        assertTrue(call.apply(doc));
        assertEquals("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + expected, VEXOXMLIJ.printWithoutFormat(doc));
        assertEquals(cursor, cursor(doc));
    }

    static Stream<Arguments> refusedChanges() {
        return Stream.of(
                Arguments.of("/R", "element name with a blank", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addElement(d, "a b"))),
                Arguments.of("/R", "wildcard as a name", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addElementText(d, "*", "t"))),
                Arguments.of("/", "second root element", IllegalStateException.class, r(d -> VEXOXMLIJ.addElement(d, "S"))),
                Arguments.of("/R", "attribute name not a name", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addAttribute(d, "1x", "v"))),
                Arguments.of("/", "attribute on the document", IllegalStateException.class, r(d -> VEXOXMLIJ.addAttribute(d, "a", "v"))),
                Arguments.of("/", "text on the document", IllegalStateException.class, r(d -> VEXOXMLIJ.addText(d, "t"))),
                Arguments.of("/", "set text on the document", IllegalStateException.class, r(d -> VEXOXMLIJ.setText(d, "t"))),
                Arguments.of("/", "comment after the document", IllegalStateException.class, r(d -> VEXOXMLIJ.addCommentAfter(d, "c"))),
                Arguments.of("/R", "control character in text", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addText(d, "a\u0001"))),
                Arguments.of("/R", "unpaired surrogate", IllegalArgumentException.class, r(d -> VEXOXMLIJ.setText(d, "a\uD800"))),
                Arguments.of("/R", "double hyphen in a comment", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addComment(d, "a--b"))),
                Arguments.of("/R", "comment ending in a hyphen", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addCommentBefore(d, "a-"))),
                Arguments.of("/R", "CDATA end inside CDATA", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addCDATASection(d, "a]]>b"))),
                Arguments.of("/R", "PI end inside PI data", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addPI(d, "p", "a?>b"))),
                Arguments.of("/R", "reserved PI target", IllegalArgumentException.class, r(d -> VEXOXMLIJ.addPIAfter(d, "XML", "v"))),
                Arguments.of("/R", "occurrence 0", IllegalArgumentException.class, r(d -> VEXOXMLIJ.getElement(d, "A", 0))),
                Arguments.of("/R", "negative occurrence", IllegalArgumentException.class, r(d -> VEXOXMLIJ.getComment(d, -1))),
                Arguments.of("/R", "empty key", IllegalArgumentException.class, r(d -> VEXOXMLIJ.getElementWithKey(d, ""))),
                Arguments.of("/R", "key with an empty step", IllegalArgumentException.class, r(d -> VEXOXMLIJ.getElementTextWithKey(d, "A//B"))),
                Arguments.of("/R", "key with a bad occurrence", IllegalArgumentException.class, r(d -> VEXOXMLIJ.setText(d, "A[x]", "v"))),
                Arguments.of("/R", "null name", NullPointerException.class, r(d -> VEXOXMLIJ.getElement(d, null))),
                Arguments.of("/R", "null text", NullPointerException.class, r(d -> VEXOXMLIJ.addText(d, null))));
    }

    static Consumer<VEXOCSRJ> r(Consumer<VEXOCSRJ> call) {
        return call;
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource
    void refusedChanges(String from, String what, Class<? extends Throwable> refusal, Consumer<VEXOCSRJ> call) {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(doc, "<R><A>t</A></R>");
        moveTo(doc, from);
        String before = VEXOXMLIJ.printWithoutFormat(doc);
        Throwable thrown = assertThrows(refusal, () -> call.accept(doc));
        assertTrue(thrown.getMessage() != null && !thrown.getMessage().isBlank(), "a refusal says why");
        assertEquals(before, VEXOXMLIJ.printWithoutFormat(doc), "a refused change changes nothing");
        assertEquals(from, cursor(doc));
    }

    @Test
    void creatingFormsSetRootAndDeclaration() {
        record Made(VEXOCSRJ doc, String print, String cursor) {
        }
        List<Made> cases = List.of(
                new Made(VEXOXMLIJ.createXMLDocument(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "/"),
                new Made(VEXOXMLIJ.createXMLDocument("ORDER", ""), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ORDER/>", "/ORDER"),
                new Made(VEXOXMLIJ.createXMLDocument("ORDER", "urn:o"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ORDER xmlns=\"urn:o\"/>", "/ORDER"),
                new Made(VEXOXMLIJ.createXMLDocument("ORDER", "urn:o", "o"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><o:ORDER xmlns:o=\"urn:o\"/>", "/o:ORDER"),
                new Made(VEXOXMLIJ.createXMLDocument("R", null, null, "1.0", "ISO-8859-1", "yes"),
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><R/>", "/R"),
                new Made(VEXOXMLIJ.createXMLDocument(null, null, null, null, null, null),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "/"));
        for (Made made : cases) {
            assertEquals(made.print(), VEXOXMLIJ.printWithoutFormat(made.doc()));
            assertEquals(made.cursor(), cursor(made.doc()));
        }
        List<Runnable> refused = List.of(
                () -> VEXOXMLIJ.createXMLDocument("a b", ""),
                () -> VEXOXMLIJ.createXMLDocument("R", "", "p"),
                () -> VEXOXMLIJ.createXMLDocument("p:R", "urn:x", "q"),
                () -> VEXOXMLIJ.createXMLDocument("R", null, null, "1.1", null, null),
                () -> VEXOXMLIJ.createXMLDocument("R", null, null, null, "no-such-charset", null),
                () -> VEXOXMLIJ.createXMLDocument("R", null, null, null, null, "maybe"),
                () -> VEXOXMLIJ.createXMLDocument(null, "urn:x", null, null, null, null));
        for (Runnable create : refused) {
            assertThrows(IllegalArgumentException.class, create::run);
        }
        assertThrows(NullPointerException.class, () -> VEXOXMLIJ.createXMLDocument("R", null));
    }

    @Test
    void buildingFromEmptyDocumentThroughTheCursor() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        assertTrue(VEXOXMLIJ.addComment(doc, "made by a test"));
        assertTrue(VEXOXMLIJ.addElement(doc, "ORDER"));
        assertTrue(VEXOXMLIJ.addAttribute(doc, "id", "1"));
        assertTrue(VEXOXMLIJ.addElement(doc, "LINE"));
        assertTrue(VEXOXMLIJ.addElementText(doc, "ITEM", "bolt"));
        assertTrue(VEXOXMLIJ.getFirstElement(doc));
        assertTrue(VEXOXMLIJ.addElementText(doc, "TOTAL", "10"));
        assertEquals("""
                <?xml version="1.0" encoding="UTF-8"?>
                <!--made by a test-->
                <ORDER id="1">
                  <LINE>
                    <ITEM>bolt</ITEM>
                  </LINE>
                  <TOTAL>10</TOTAL>
                </ORDER>""", VEXOXMLIJ.printWithFormat(doc));
    }

    @Test
    void formattedPrintIndentsElementContentOnlyAndWrapsLongStartTags() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(doc, "<R><A first=\"1\" second=\"2\" third=\"3\"><!--c--><B>x <i>y</i></B></A><?p d?></R>");
        assertEquals("""
                <?xml version="1.0"?>
                <R>
                   <A first="1" second="2" third="3">
                      <!--c-->
                      <B>x <i>y</i></B>
                   </A>
                   <?p d?>
                </R>""", VEXOXMLIJ.printWithFormat(doc, (short) 3, (short) 0));
        assertEquals("""
                <?xml version="1.0"?>
                <R>
                <A first="1"
                    second="2"
                    third="3">
                <!--c-->
                <B>x <i>y</i></B>
                </A>
                <?p d?>
                </R>""", VEXOXMLIJ.printWithFormat(doc, (short) 0, (short) 20));
        for (short[] outOfRange : new short[][] {{-1, 0}, {17, 0}, {2, -1}}) {
            Throwable refused = assertThrows(IllegalArgumentException.class,
                    () -> VEXOXMLIJ.printWithFormat(doc, outOfRange[0], outOfRange[1]));
            assertTrue(refused.getMessage().contains(" " + (outOfRange[0] < 0 || outOfRange[0] > 16
                    ? outOfRange[0] : outOfRange[1]) + " "), refused.getMessage());
        }
    }

    /** A document with every kind of node, characters beyond ASCII and texts that need escaping. */
    static VEXOCSRJ everyKindOfNode() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument("Bestellung", "urn:b", "b", null, null, "no");
        VEXOXMLIJ.addCommentBefore(doc, " Grüße, 注文 ");
        VEXOXMLIJ.addAttribute(doc, "note", "tab\there\nline \"quoted\" & <more> \r");
        VEXOXMLIJ.addElementText(doc, "Straße", "Ünïcödé 😀 a < b & c > d\r\n]]>");
        VEXOXMLIJ.addElement(doc, "leer");
        VEXOXMLIJ.getFirstElement(doc);
        VEXOXMLIJ.addElement(doc, "gemischt");
        VEXOXMLIJ.addText(doc, "  vor ");
        VEXOXMLIJ.addCDATASection(doc, "<roh> & ]] >");
        VEXOXMLIJ.addPI(doc, "ziel", "daten ü");
        VEXOXMLIJ.addText(doc, " nach  ");
        VEXOXMLIJ.addCommentAfter(doc, "danach");
        return doc;
    }

    static Stream<Arguments> printsParseBackToTheSameContent() {
        return Stream.of(
                Arguments.of("without format", (Function<VEXOCSRJ, String>) VEXOXMLIJ::printWithoutFormat),
                Arguments.of("default format", (Function<VEXOCSRJ, String>) VEXOXMLIJ::printWithFormat),
                Arguments.of("narrow format", (Function<VEXOCSRJ, String>) d -> VEXOXMLIJ.printWithFormat(d, (short) 1, (short) 10)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource
    void printsParseBackToTheSameContent(String form, Function<VEXOCSRJ, String> print) {
        VEXOCSRJ original = everyKindOfNode();
        VEXOCSRJ copy = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(copy, print.apply(original));
        assertEquals(VEXOXMLIJ.printWithoutFormat(original), VEXOXMLIJ.printWithoutFormat(copy));
        assertEquals(print.apply(original), print.apply(copy));
        assertEquals("Ünïcödé 😀 a < b & c > d\r\n]]>", VEXOXMLIJ.getElementText(copy, "Straße"));
        assertEquals("tab\there\nline \"quoted\" & <more> \r", VEXOXMLIJ.getAttribute(copy, "note"));
        assertEquals(" Grüße, 注文 ", VEXOXMLIJ.getCommentBefore(copy));
        assertEquals("  vor <roh> & ]] > nach  ", VEXOXMLIJ.getElementText(copy, "gemischt"));
    }

    @Test
    void parseDropsLayoutButKeepsContentAndPreservedSpace() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(doc, "<R>\n  <A> padded </A>\n  <B>x <i>y</i> <i>z</i></B>\n"
                + "  <C xml:space=\"preserve\">\n    <D/>\n  </C>\n</R>");
        assertEquals("<?xml version=\"1.0\"?><R><A> padded </A><B>x <i>y</i> <i>z</i></B>"
                + "<C xml:space=\"preserve\">\n    <D/>\n  </C></R>", VEXOXMLIJ.printWithoutFormat(doc));
    }

    @Test
    void parseReplacesContentAndDeclarationWhileParseNoDeclObtainedKeepsTheDeclaration() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument("OLD", null, null, null, "ISO-8859-1", "yes");
        VEXOXMLIJ.parseNoDeclObtained(doc, "<?xml version=\"1.0\" encoding=\"UTF-16\"?><NEW/>");
        assertEquals("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?><NEW/>",
                VEXOXMLIJ.printWithoutFormat(doc));
        VEXOXMLIJ.parse(doc, "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><NEWER/>");
        assertEquals("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><NEWER/>", VEXOXMLIJ.printWithoutFormat(doc));
        assertEquals("/NEWER", cursor(doc));
        VEXOXMLIJ.parse(doc, "<!--only--><EMPTY/>");
        assertEquals("<?xml version=\"1.0\"?><!--only--><EMPTY/>", VEXOXMLIJ.printWithoutFormat(doc));
    }

    static Stream<Arguments> hostileOrBrokenTexts() {
        String laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                + "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                + "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
                + "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
                + "<lolz>&lol3;</lolz>";
        return Stream.of(
                Arguments.of("external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"),
                Arguments.of("external DTD", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/r.dtd\"><r/>"),
                Arguments.of("parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/p\">%p;]><r/>"),
                Arguments.of("billion laughs", laughs),
                Arguments.of("undeclared entity", "<r>&nbsp;</r>"),
                Arguments.of("XML 1.1", "<?xml version=\"1.1\"?><r/>"),
                Arguments.of("not well-formed", "<r><a></r>"),
                Arguments.of("empty text", ""),
                Arguments.of("too deep", "<a>".repeat(SafeXml.MAX_ELEMENT_DEPTH + 1) + "</a>".repeat(SafeXml.MAX_ELEMENT_DEPTH + 1)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource
    void hostileOrBrokenTexts(String what, String xml) {
        VEXOCSRJ doc = order();
        moveTo(doc, "/ORDER/LINE[2]");
        String before = VEXOXMLIJ.printWithoutFormat(doc);
        assertThrows(IllegalArgumentException.class, () -> VEXOXMLIJ.parse(doc, xml));
        assertThrows(IllegalArgumentException.class, () -> VEXOXMLIJ.parseNoDeclObtained(doc, xml));
        assertThrows(IllegalArgumentException.class, () -> VEXOXMLIJ.getElementsValues(new Vector<>(List.of("r")), xml));
        assertEquals(before, VEXOXMLIJ.printWithoutFormat(doc), "a refused text leaves the document as it was");
        assertEquals("/ORDER/LINE[2]", cursor(doc));
    }

    @Test
    void elementsValuesAnswerOneTextPerNameInOrder() {
        Vector<Object> names = new Vector<>(List.of("QTY", "ORDER", "PRICE", "NOTE", "*", "x:TOTAL"));
        assertEquals(Stream.of("10", "", null, "a<b>c", "", "30").collect(Collectors.toCollection(Vector::new)),
                VEXOXMLIJ.getElementsValues(names, ORDER));
        assertEquals(new Vector<String>(), VEXOXMLIJ.getElementsValues(new Vector<>(), ORDER));
        Vector<Object> notNames = new Vector<>(List.of("QTY", 7));
        assertThrows(IllegalArgumentException.class, () -> VEXOXMLIJ.getElementsValues(notNames, ORDER));
        assertThrows(NullPointerException.class, () -> VEXOXMLIJ.getElementsValues(null, ORDER));
    }

    @Test
    void largeDocumentRoundTrips() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument("BIG", "");
        String filler = "x".repeat(100) + "é";
        for (int i = 0; i < 10_000; i++) {
            VEXOXMLIJ.addElementText(doc, "E", filler + i);
        }
        String print = VEXOXMLIJ.printWithFormat(doc);
        assertTrue(print.length() > 1_000_000);
        VEXOCSRJ copy = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(copy, print);
        assertEquals(filler + 9999, VEXOXMLIJ.getElementText(copy, "E", 10_000));
        assertEquals(VEXOXMLIJ.printWithoutFormat(doc), VEXOXMLIJ.printWithoutFormat(copy));
    }

    @Test
    void cursorSurvivesDirectDomChanges() {
        VEXOCSRJ doc = order();
        moveTo(doc, "/ORDER/LINE[2]/QTY");
        Node line = doc.getCursor().getParentNode();
        line.getParentNode().removeChild(line);
        assertEquals("/", cursor(doc));
        assertThrows(IllegalArgumentException.class, () -> doc.setCursor(line));
    }
}
