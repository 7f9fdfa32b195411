package com.tarvik.zyrel.adapters.tuk.kfs;

import java.nio.charset.StandardCharsets;
import java.util.Objects;
import java.util.Set;
import java.util.UUID;
import java.util.function.Predicate;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

/**
 * OAG business object documents (BODs) in the OAGIS 7 XML form: static methods that add, set and
 * read the segments of a {@link VEXOCSRJ} document, and queries on a BOD given as text. The OAG
 * binding for C calls them through JNI by name and signature, so names, argument and result types
 * are fixed; what they do is described here, in one place.
 *
 * <h2>The form</h2>
 * A BOD is a root element named after verb, noun and revision (such as {@code SHOW_SHIPMENT_005})
 * whose first child is the control area and whose second is the data area:
 * <pre>{@code
 * <SHOW_SHIPMENT_005>
 *   <CNTROLAREA>
 *     <BSR><VERB value="SHOW">SHOW</VERB><NOUN value="SHIPMENT">SHIPMENT</NOUN><REVISION value="005">005</REVISION></BSR>
 *     <SENDER><LOGICALID/><COMPONENT/><TASK/><REFERENCEID/><CONFIRMATION/><LANGUAGE/><CODEPAGE/><AUTHID/></SENDER>
 *     <DATETIME qualifier="CREATION"><YEAR/><MONTH/><DAY/><HOUR/><MINUTE/><SECOND/><SUBSECOND/><TIMEZONE/></DATETIME>
 *   </CNTROLAREA>
 *   <DATAAREA>... AMOUNT, OPERAMT, QUANTITY, TEMPRATURE, DATETIME segments ...</DATAAREA>
 * </SHOW_SHIPMENT_005>
 * }</pre>
 * Each segment class shows its own element. Qualifier and type are attributes of the segment
 * element; every other field is a child element. Numbers are split into VALUE (digits), NUMOFDEC
 * (decimal places) and SIGN.
 *
 * <h2>Reading what real documents hold</h2>
 * Field texts are read with surrounding whitespace removed. A missing or empty NUMOFDEC or
 * UOMNUMDEC reads as "0", a missing or empty SIGN as "+", a missing or empty SECOND as "00" and
 * SUBSECOND as "0000"; an OPERAMT's UOMNUMOFDEC is read as its UOMNUMDEC; a BSR element without text
 * is read from its {@code value} attribute. Any other missing field reads as null, an empty one as
 * "". Attributes and elements that are no field (such as {@code index}) are ignored, and kept when
 * a segment is set.
 *
 * <h2>Where segments are found</h2>
 * The segment methods work relative to the document's cursor, as {@link VEXOXMLIJ} moves it. Their
 * scope is the cursor element and everything below it, in document order; with the cursor on the
 * document node, the whole document.
 * <ul>
 * <li>{@code getAMOUNT(doc)} and the other one-argument readers: the first segment of the kind in
 *     scope, or null. The cursor does not move.</li>
 * <li>{@code getAMOUNT(doc, qualifier, type)}, {@code getOPERAMT}, {@code getTEMPRATURE} with
 *     qualifier and type, {@code getDATETIME(doc, qualifier)}, {@code getQUANTITY(doc, qualifier)}:
 *     the first one whose attributes equal these; a null or empty selector matches anything.</li>
 * <li>{@code getSegmentElement(doc, name, qualifier, type, index, n)}: moves the cursor to the n-th
 *     element (from 1) in scope named {@code name} ({@code *}: any) whose {@code qualifier},
 *     {@code type} and {@code index} attributes equal the given ones, an empty string matching
 *     anything; false, cursor unchanged, when there is none.</li>
 * </ul>
 *
 * <h2>Adding and setting</h2>
 * <ul>
 * <li>{@code addAMOUNT(doc, amount)} and the other add methods append the segment as the last child
 *     of the cursor element; a control area goes before the first child element instead, since a
 *     BOD begins with it. The cursor stays. {@code addBSR(doc, verb, noun, revision)} adds the BSR
 *     made of the three texts.</li>
 * <li>{@code addSegment(doc, segment)} adds any segment the same way and then moves the cursor to it.</li>
 * <li>{@code setAMOUNT(doc, amount)} and the other set methods change the segment in scope that
 *     has the new segment's identifying values (qualifier and type, or qualifier; a null one
 *     matches anything; segments without them: the first of the kind). Its non-null fields replace
 *     what the document holds, null fields leave it, and a control area's parts are set the same
 *     way. False when there is no such segment: nothing is added. The cursor stays.</li>
 * <li>{@code setSegment(doc, segment)} sets any segment the same way and then moves the cursor to
 *     it; so after {@code addSegment} a {@code setSegment} of the same kind changes the segment just
 *     added.</li>
 * <li>A null field is written as an empty element (an attribute is left out), and reads back as ""
 *     or as the default named above.</li>
 * </ul>
 *
 * <h2>Queries on BOD text</h2>
 * The text is parsed as {@link VEXOXMLIJ#parse} does (safe against hostile input; text that is not
 * well-formed is refused with an {@link IllegalArgumentException}, except by {@code isOAGBOD}, which
 * answers false). The control area is the first {@code CNTROLAREA} element of the text.
 * <ul>
 * <li>{@code isOAGBOD}: true when the root's first child element is a control area whose BSR has a
 *     verb and a noun and which has a SENDER, and the root also has a DATAAREA.</li>
 * <li>{@code getVerbNoun}, {@code getVerbNounRev}: verb and noun (and revision) joined by
 *     underscores, as BOD names are written: {@code SHOW_SHIPMENT}, {@code SHOW_SHIPMENT_005};
 *     null when a part is missing or empty.</li>
 * <li>{@code getLogicalId}, {@code getReferenceId}: the sender's LOGICALID and REFERENCEID, or null.</li>
 * <li>{@code getGUID}: the text of a GUID element inside the control area when the sender put one
 *     there; otherwise a name-based UUID (version 3) of the sender's logical ID and reference ID,
 *     which together identify a BOD, so the same BOD always gets the same GUID; null when either is
 *     missing.</li>
 * <li>{@code getConfirmation}: the sender's CONFIRMATION as a number, 0 (none wanted), 1 (on error)
 *     or 2 (always); 0 when missing or empty.</li>
 * <li>{@code setConfirmation(bod, confirmation)}, {@code setLogicalId(bod, logicalId)}: the BOD text
 *     with that sender field changed (or added in its place), everything else kept as written;
 *     the answer begins with an XML declaration. A confirmation other than "0", "1" or "2" is
 *     refused; a text without a sender is refused.</li>
 * <li>{@code getCnfDDAStatusLvl}: the STATUSLVL of a confirmation BOD, the first one in its
 *     DATAAREA, or null. {@code isCnfDDAStatusLvlError}: false when that level is the number 0
 *     (success), true for any other level; a text without one is refused.</li>
 * </ul>
 *
 * <h2>Failures</h2>
 * A null document, segment or text throws {@link NullPointerException}. A change that needs an
 * element at the cursor while it is on the document node throws {@link IllegalStateException}; a
 * field holding characters XML cannot carry, an occurrence below 1 or a malformed text throw
 * {@link IllegalArgumentException}. A refused change leaves the document unchanged.
 */
public final class VEXOOGBDJ {

    private static final String BOD_TEXT = "BOD text";
    private static final Set<String> CONFIRMATIONS = Set.of("0", "1", "2");

    private VEXOOGBDJ() {
    }

    // ---- Adding ----

    public static boolean addAMOUNT(VEXOCSRJ doc, VEXOOGSegAmount amount) {
        return add(doc, amount, false);
    }

    public static boolean addBSR(VEXOCSRJ doc, VEXOOGSegBSR bsr) {
        return add(doc, bsr, false);
    }

    public static boolean addBSR(VEXOCSRJ doc, String verb, String noun, String revision) {
        return add(doc, new VEXOOGSegBSR(verb, noun, revision), false);
    }

    public static boolean addCNTROLAREA(VEXOCSRJ doc, VEXOOGSegCntrolarea area) {
        return add(doc, area, false);
    }

    public static boolean addDATETIME(VEXOCSRJ doc, VEXOOGSegDatetime datetime) {
        return add(doc, datetime, false);
    }

    public static boolean addOPERAMT(VEXOCSRJ doc, VEXOOGSegOperAmt operAmt) {
        return add(doc, operAmt, false);
    }

    public static boolean addQUANTITY(VEXOCSRJ doc, VEXOOGSegQuantity quantity) {
        return add(doc, quantity, false);
    }

    public static boolean addSENDER(VEXOCSRJ doc, VEXOOGSegSender sender) {
        return add(doc, sender, false);
    }

    public static boolean addTEMPRATURE(VEXOCSRJ doc, VEXOOGSegTemprature temprature) {
        return add(doc, temprature, false);
    }

    public static boolean addSegment(VEXOCSRJ doc, VEXOOGSegment segment) {
        return add(doc, segment, true);
    }

    // ---- Setting ----

    public static boolean setAMOUNT(VEXOCSRJ doc, VEXOOGSegAmount amount) {
        return set(doc, amount, false);
    }

    public static boolean setBSR(VEXOCSRJ doc, VEXOOGSegBSR bsr) {
        return set(doc, bsr, false);
    }

    public static boolean setCNTROLAREA(VEXOCSRJ doc, VEXOOGSegCntrolarea area) {
        return set(doc, area, false);
    }

    public static boolean setDATETIME(VEXOCSRJ doc, VEXOOGSegDatetime datetime) {
        return set(doc, datetime, false);
    }

    public static boolean setOPERAMT(VEXOCSRJ doc, VEXOOGSegOperAmt operAmt) {
        return set(doc, operAmt, false);
    }

    public static boolean setQUANTITY(VEXOCSRJ doc, VEXOOGSegQuantity quantity) {
        return set(doc, quantity, false);
    }

    public static boolean setSENDER(VEXOCSRJ doc, VEXOOGSegSender sender) {
        return set(doc, sender, false);
    }

    public static boolean setTEMPRATURE(VEXOCSRJ doc, VEXOOGSegTemprature temprature) {
        return set(doc, temprature, false);
    }

    public static boolean setSegment(VEXOCSRJ doc, VEXOOGSegment segment) {
        return set(doc, segment, true);
    }

    // ---- Reading segments ----

    public static VEXOOGSegAmount getAMOUNT(VEXOCSRJ doc) {
        return read(doc, VEXOOGSegAmount.LAYOUT);
    }

    public static VEXOOGSegAmount getAMOUNT(VEXOCSRJ doc, String qualifier, String type) {
        return read(doc, VEXOOGSegAmount.LAYOUT, qualifier, type);
    }

    public static VEXOOGSegBSR getBSR(VEXOCSRJ doc) {
        return read(doc, VEXOOGSegBSR.LAYOUT);
    }

    public static VEXOOGSegCntrolarea getCNTROLAREA(VEXOCSRJ doc) {
        Element element = find(doc, node -> VEXOOGSegCntrolarea.NAME.equals(node.getTagName()), 1);
        return element == null ? null : VEXOOGSegCntrolarea.read(element);
    }

    public static VEXOOGSegDatetime getDATETIME(VEXOCSRJ doc) {
        return read(doc, VEXOOGSegDatetime.LAYOUT);
    }

    public static VEXOOGSegDatetime getDATETIME(VEXOCSRJ doc, String qualifier) {
        return read(doc, VEXOOGSegDatetime.LAYOUT, qualifier);
    }

    public static VEXOOGSegOperAmt getOPERAMT(VEXOCSRJ doc) {
        return read(doc, VEXOOGSegOperAmt.LAYOUT);
    }

    public static VEXOOGSegOperAmt getOPERAMT(VEXOCSRJ doc, String qualifier, String type) {
        return read(doc, VEXOOGSegOperAmt.LAYOUT, qualifier, type);
    }

    public static VEXOOGSegQuantity getQUANTITY(VEXOCSRJ doc) {
        return read(doc, VEXOOGSegQuantity.LAYOUT);
    }

    public static VEXOOGSegQuantity getQUANTITY(VEXOCSRJ doc, String qualifier) {
        return read(doc, VEXOOGSegQuantity.LAYOUT, qualifier);
    }

    public static VEXOOGSegSender getSENDER(VEXOCSRJ doc) {
        return read(doc, VEXOOGSegSender.LAYOUT);
    }

    public static VEXOOGSegTemprature getTEMPRATURE(VEXOCSRJ doc) {
        return read(doc, VEXOOGSegTemprature.LAYOUT);
    }

    public static VEXOOGSegTemprature getTEMPRATURE(VEXOCSRJ doc, String qualifier, String type) {
        return read(doc, VEXOOGSegTemprature.LAYOUT, qualifier, type);
    }

    public static boolean getSegmentElement(VEXOCSRJ doc, String name, String qualifier, String type,
            String index, int n) {
        Objects.requireNonNull(name, "getSegmentElement: the segment name is null");
        if (name.isEmpty()) {
            throw new IllegalArgumentException("getSegmentElement: the segment name is empty");
        }
        Predicate<Element> wanted = element -> (name.equals("*") || name.equals(element.getTagName()))
                && attributeIs(element, "qualifier", qualifier) && attributeIs(element, "type", type)
                && attributeIs(element, "index", index);
        if (n < 1) {
            throw new IllegalArgumentException("getSegmentElement: occurrence " + n + " is not a count from 1");
        }
        Element found = find(doc, wanted, n);
        if (found == null) {
            return false;
        }
        doc.setCursor(found);
        return true;
    }

    // ---- Queries on BOD text ----

    public static boolean isOAGBOD(String bod) {
        Objects.requireNonNull(bod, "isOAGBOD: the BOD text is null");
        Document document;
        try {
            document = VEXOXMLIJ.parseVersion10(bod, BOD_TEXT);
        } catch (IllegalArgumentException notXml) {
            return false;
        }
        Element root = document.getDocumentElement();
        Element first = DomNodes.firstChildElement(root);
        if (first == null || !VEXOOGSegCntrolarea.NAME.equals(first.getTagName()) || DomNodes.childNamed(root, "DATAAREA") == null) {
            return false;
        }
        VEXOOGSegCntrolarea area = VEXOOGSegCntrolarea.read(first);
        return area.getSender() != null && area.getBSR() != null && hasText(area.getBSR().getVerb())
                && hasText(area.getBSR().getNoun());
    }

    public static String getVerbNoun(String bod) {
        VEXOOGSegBSR bsr = controlArea(bod).getBSR();
        return bsr == null ? null : joined(bsr.getVerb(), bsr.getNoun());
    }

    public static String getVerbNounRev(String bod) {
        VEXOOGSegBSR bsr = controlArea(bod).getBSR();
        return bsr == null ? null : joined(bsr.getVerb(), bsr.getNoun(), bsr.getRevision());
    }

    public static String getLogicalId(String bod) {
        VEXOOGSegSender sender = controlArea(bod).getSender();
        return sender == null ? null : sender.getLogicalID();
    }

    public static String getReferenceId(String bod) {
        VEXOOGSegSender sender = controlArea(bod).getSender();
        return sender == null ? null : sender.getReferenceID();
    }

    public static String getGUID(String bod) {
        Element area = controlAreaElement(parsed(bod, "getGUID"));
        if (area == null) {
            return null;
        }
        Node explicit = area.getElementsByTagName("GUID").item(0);
        if (explicit != null) {
            return VEXOXMLIJ.textOf(explicit).strip();
        }
        VEXOOGSegSender sender = VEXOOGSegCntrolarea.read(area).getSender();
        if (sender == null || !hasText(sender.getLogicalID()) || !hasText(sender.getReferenceID())) {
            return null;
        }
        String identity = sender.getLogicalID() + '\0' + sender.getReferenceID();
        return UUID.nameUUIDFromBytes(identity.getBytes(StandardCharsets.UTF_8)).toString();
    }

    public static int getConfirmation(String bod) {
        VEXOOGSegSender sender = controlArea(bod).getSender();
        String confirmation = sender == null ? null : sender.getConfirmation();
        if (!hasText(confirmation)) {
            return 0;
        }
        try {
            return Integer.parseInt(confirmation);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("The BOD's CONFIRMATION <" + confirmation + "> is not a number", e);
        }
    }

    public static String setConfirmation(String bod, String confirmation) {
        Objects.requireNonNull(confirmation, "setConfirmation: the confirmation is null");
        if (!CONFIRMATIONS.contains(confirmation)) {
            throw new IllegalArgumentException("setConfirmation: <" + confirmation
                    + "> is no confirmation; use 0 (none), 1 (on error) or 2 (always)");
        }
        return withSender(bod, new VEXOOGSegSender(null, null, null, null, confirmation, null, null, null),
                "setConfirmation");
    }

    public static String setLogicalId(String bod, String logicalId) {
        Objects.requireNonNull(logicalId, "setLogicalId: the logical ID is null");
        return withSender(bod, new VEXOOGSegSender(logicalId, null, null, null, null, null, null, null),
                "setLogicalId");
    }

    public static String getCnfDDAStatusLvl(String bod) {
        Element dataArea = DomNodes.childNamed(parsed(bod, "getCnfDDAStatusLvl").getDocumentElement(), "DATAAREA");
        Node level = dataArea == null ? null : dataArea.getElementsByTagName("STATUSLVL").item(0);
        return level == null ? null : VEXOXMLIJ.textOf(level).strip();
    }

    public static boolean isCnfDDAStatusLvlError(String bod) {
        String level = getCnfDDAStatusLvl(bod);
        if (level == null) {
            throw new IllegalArgumentException("The BOD has no STATUSLVL in its DATAAREA: it is no confirmation BOD");
        }
        try {
            return Integer.parseInt(level) != 0;
        } catch (NumberFormatException e) {
            return true;
        }
    }

    // ---- The model's pieces ----

    private static boolean add(VEXOCSRJ doc, VEXOOGSegment segment, boolean moveCursor) {
        Objects.requireNonNull(segment, "the segment to add is null");
        segment.check();
        Element parent = VEXOXMLIJ.cursorElement(doc, "add" + segment.getSegmentName());
        Element element = segment.toElement(doc.getDocument());
        Node before = segment instanceof VEXOOGSegCntrolarea ? DomNodes.firstChildElement(parent) : null;
        parent.insertBefore(element, before);
        if (moveCursor) {
            doc.setCursor(element);
        }
        return true;
    }

    private static boolean set(VEXOCSRJ doc, VEXOOGSegment segment, boolean moveCursor) {
        Objects.requireNonNull(segment, "the segment to set is null");
        Element target = find(doc, segment::identifies, 1);
        if (target == null) {
            return false;
        }
        segment.check();
        segment.update(target);
        if (moveCursor) {
            doc.setCursor(target);
        }
        return true;
    }

    private static <T extends FlatSegment> T read(VEXOCSRJ doc, SegmentLayout<T> layout, String... selectors) {
        Element element = find(doc, candidate -> layout.identifies(candidate, selectors), 1);
        return element == null ? null : layout.read(element);
    }

    /** The n-th wanted element in scope: the cursor element and below, in document order. */
    private static Element find(VEXOCSRJ doc, Predicate<Element> wanted, int n) {
        return DomNodes.nthInDocumentOrder(doc.getCursor(), true, wanted, n);
    }

    private static boolean attributeIs(Element element, String attribute, String wanted) {
        Objects.requireNonNull(wanted, () -> "getSegmentElement: the " + attribute + " is null");
        return wanted.isEmpty() || wanted.equals(element.getAttribute(attribute));
    }

    private static Document parsed(String bod, String method) {
        Objects.requireNonNull(bod, () -> method + ": the BOD text is null");
        return VEXOXMLIJ.parseVersion10(bod, BOD_TEXT);
    }

    private static Element controlAreaElement(Document document) {
        return (Element) document.getElementsByTagName(VEXOOGSegCntrolarea.NAME).item(0);
    }

    /** The control area of the text; one with every part null when the text has none. */
    private static VEXOOGSegCntrolarea controlArea(String bod) {
        Element area = controlAreaElement(parsed(bod, "the BOD query"));
        return area == null ? new VEXOOGSegCntrolarea(null, null, null) : VEXOOGSegCntrolarea.read(area);
    }

    private static String withSender(String bod, VEXOOGSegSender change, String method) {
        Document document = parsed(bod, method);
        Element area = controlAreaElement(document);
        Element sender = area == null ? null : DomNodes.childNamed(area, VEXOOGSegSender.LAYOUT.name);
        if (sender == null) {
            throw new IllegalArgumentException(method + ": the BOD has no CNTROLAREA with a SENDER");
        }
        change.check();
        change.update(sender);
        return XmlPrinter.unformatted(new VEXOCSRJ(document, document.getXmlEncoding(),
                VEXOXMLIJ.declaredStandalone(bod)));
    }

    private static String joined(String... parts) {
        for (String part : parts) {
            if (!hasText(part)) {
                return null;
            }
        }
        return String.join("_", parts);
    }

    private static boolean hasText(String text) {
        return text != null && !text.isBlank();
    }
}
