package com.tarvik.zyrel.adapters.tuk.kfs;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.time.OffsetDateTime;
import java.time.temporal.ChronoUnit;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.UUID;
import java.util.function.Consumer;
import java.util.function.Function;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class VEXOOGBDJTest {

    private static final String PACKAGE = "Lcom/tarvik/zyrel/adapters/tuk/kfs/";
    private static final String S = "Ljava/lang/String;";

    private static String type(String simpleName) {
        return PACKAGE + simpleName + ";";
    }

    @Test
    void offersExactlyTheMethodsAndConstructorsTheCBindingLooksUp() {
        String doc = type("VEXOCSRJ");
        Set<String> expected = new HashSet<>();
        String[][] segments = {
            {"AMOUNT", "VEXOOGSegAmount"}, {"BSR", "VEXOOGSegBSR"}, {"CNTROLAREA", "VEXOOGSegCntrolarea"},
            {"DATETIME", "VEXOOGSegDatetime"}, {"OPERAMT", "VEXOOGSegOperAmt"}, {"QUANTITY", "VEXOOGSegQuantity"},
            {"SENDER", "VEXOOGSegSender"}, {"TEMPRATURE", "VEXOOGSegTemprature"}, {"Segment", "VEXOOGSegment"},
        };
        for (String[] segment : segments) {
            expected.add("add" + segment[0] + "(" + doc + type(segment[1]) + ")Z");
            expected.add("set" + segment[0] + "(" + doc + type(segment[1]) + ")Z");
            if (!segment[0].equals("Segment")) {
                expected.add("get" + segment[0] + "(" + doc + ")" + type(segment[1]));
            }
        }
        expected.addAll(Set.of(
                "addBSR(" + doc + S + S + S + ")Z",
                "getAMOUNT(" + doc + S + S + ")" + type("VEXOOGSegAmount"),
                "getDATETIME(" + doc + S + ")" + type("VEXOOGSegDatetime"),
                "getOPERAMT(" + doc + S + S + ")" + type("VEXOOGSegOperAmt"),
                "getQUANTITY(" + doc + S + ")" + type("VEXOOGSegQuantity"),
                "getTEMPRATURE(" + doc + S + S + ")" + type("VEXOOGSegTemprature"),
                "getSegmentElement(" + doc + S + S + S + S + "I)Z",
                "getCnfDDAStatusLvl(" + S + ")" + S, "getConfirmation(" + S + ")I",
                "getLogicalId(" + S + ")" + S, "getReferenceId(" + S + ")" + S, "getVerbNoun(" + S + ")" + S,
                "getVerbNounRev(" + S + ")" + S, "getGUID(" + S + ")" + S,
                "isCnfDDAStatusLvlError(" + S + ")Z", "isOAGBOD(" + S + ")Z",
                "setConfirmation(" + S + S + ")" + S, "setLogicalId(" + S + S + ")" + S));
        assertEquals(44, expected.size());
        assertEquals(expected.stream().map(method -> "static " + method).collect(Collectors.toSet()),
                JniSignatures.publicMethods(VEXOOGBDJ.class));

        record Segment(Class<?> type, int strings, String... getters) {
        }
        List<Segment> flat = List.of(
                new Segment(VEXOOGSegAmount.class, 7, "getQualifier", "getType", "getValue", "getNumOfDec",
                        "getSign", "getCurrency", "getDrCr"),
                new Segment(VEXOOGSegOperAmt.class, 9, "getQualifier", "getType", "getValue", "getNumOfDec",
                        "getSign", "getCurrency", "getUOMValue", "getUOMNumOfDec", "getUOM"),
                new Segment(VEXOOGSegQuantity.class, 5, "getQualifier", "getValue", "getNumOfDec", "getSign", "getUOM"),
                new Segment(VEXOOGSegTemprature.class, 5, "getQualifier", "getType", "getValue", "getNumOfDec", "getSign"),
                new Segment(VEXOOGSegDatetime.class, 9, "getQualifier", "getYear", "getMonth", "getDay", "getHour",
                        "getMinute", "getSecond", "getSubsecond", "getTimezone"),
                new Segment(VEXOOGSegSender.class, 8, "getLogicalID", "getComponent", "getTask", "getReferenceID",
                        "getConfirmation", "getLanguage", "getCodePage", "getAuthID"),
                new Segment(VEXOOGSegBSR.class, 3, "getVerb", "getNoun", "getRevision"));
        for (Segment segment : flat) {
            assertTrue(VEXOOGSegment.class.isAssignableFrom(segment.type()));
            assertTrue(JniSignatures.publicConstructors(segment.type()).contains("<init>(" + S.repeat(segment.strings()) + ")V"),
                    segment.type().getSimpleName());
            Set<String> methods = JniSignatures.publicMethods(segment.type());
            for (String getter : segment.getters()) {
                assertTrue(methods.contains(getter + "()" + S), segment.type().getSimpleName() + "." + getter);
            }
        }
        Set<String> datetime = JniSignatures.publicMethods(VEXOOGSegDatetime.class);
        assertTrue(JniSignatures.publicConstructors(VEXOOGSegDatetime.class).contains("<init>(" + S + ")V"));
        assertTrue(datetime.contains("setToCurrentTime()" + type("VEXOOGSegDatetime")));
        assertTrue(datetime.contains("static createDatetime(" + S + S + S + ")" + type("VEXOOGSegDatetime")));
        assertTrue(datetime.contains("getFormattedDate(" + S + ")" + S));
        assertEquals(Set.of("<init>(" + type("VEXOOGSegBSR") + type("VEXOOGSegSender") + type("VEXOOGSegDatetime") + ")V"),
                JniSignatures.publicConstructors(VEXOOGSegCntrolarea.class));
        Set<String> area = JniSignatures.publicMethods(VEXOOGSegCntrolarea.class);
        assertTrue(area.containsAll(Set.of("getBSR()" + type("VEXOOGSegBSR"), "getSender()" + type("VEXOOGSegSender"),
                "getDatetime()" + type("VEXOOGSegDatetime"))));
        assertTrue(java.lang.reflect.Modifier.isPublic(BRXOGBDINIT.class.getModifiers()));
    }

    static VEXOOGSegCntrolarea controlArea() {
        return new VEXOOGSegCntrolarea(new VEXOOGSegBSR("PROCESS", "PO", "007"),
                new VEXOOGSegSender("ERP.SOUTH", "PURCHASING", null, "PO-4711", "1", "ENG", null, null),
                new VEXOOGSegDatetime("CREATION", "2026", "12", "15", "06", "30", "00", "0000", "+0100"));
    }

    /** A purchase order built through the segment methods, with the cursor left on POHEADER. */
    static VEXOCSRJ purchaseOrder() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument("PROCESS_PO_007", "");
        VEXOXMLIJ.addElement(doc, "DATAAREA");
        VEXOXMLIJ.addElement(doc, "PROCESS_PO");
        VEXOXMLIJ.addElement(doc, "POHEADER");
        VEXOOGBDJ.addDATETIME(doc, new VEXOOGSegDatetime("DOCUMENT", "2026", "12", "14", "17", "00", "00", "0000", "+0100"));
        VEXOOGBDJ.addAMOUNT(doc, new VEXOOGSegAmount("EXTENDED", "T", "1289950", "2", "+", "EUR", "D"));
        VEXOOGBDJ.addAMOUNT(doc, new VEXOOGSegAmount("FREIGHT", "T", "4500", "2", "-", "EUR", "C"));
        VEXOOGBDJ.addOPERAMT(doc, new VEXOOGSegOperAmt("UNIT", "T", "107495", "2", "+", "EUR", "1", "0", "EACH"));
        VEXOOGBDJ.addQUANTITY(doc, new VEXOOGSegQuantity("ORDERED", "12", "0", "+", "EACH"));
        VEXOOGBDJ.addTEMPRATURE(doc, new VEXOOGSegTemprature("STORAGE", "MAX", "45", "1", "-"));
        VEXOXMLIJ.getFirstElement(doc);
        VEXOOGBDJ.addCNTROLAREA(doc, controlArea());
        VEXOXMLIJ.getElement(doc, "POHEADER");
        return doc;
    }

    @Test
    void segmentsAreWrittenInTheOagis7Form() {
        assertEquals("""
                <?xml version="1.0" encoding="UTF-8"?>
                <PROCESS_PO_007>
                  <CNTROLAREA>
                    <BSR>
                      <VERB value="PROCESS">PROCESS</VERB>
                      <NOUN value="PO">PO</NOUN>
                      <REVISION value="007">007</REVISION>
                    </BSR>
                    <SENDER>
                      <LOGICALID>ERP.SOUTH</LOGICALID>
                      <COMPONENT>PURCHASING</COMPONENT>
                      <TASK/>
                      <REFERENCEID>PO-4711</REFERENCEID>
                      <CONFIRMATION>1</CONFIRMATION>
                      <LANGUAGE>ENG</LANGUAGE>
                      <CODEPAGE/>
                      <AUTHID/>
                    </SENDER>
                    <DATETIME qualifier="CREATION">
                      <YEAR>2026</YEAR>
                      <MONTH>12</MONTH>
                      <DAY>15</DAY>
                      <HOUR>06</HOUR>
                      <MINUTE>30</MINUTE>
                      <SECOND>00</SECOND>
                      <SUBSECOND>0000</SUBSECOND>
                      <TIMEZONE>+0100</TIMEZONE>
                    </DATETIME>
                  </CNTROLAREA>
                  <DATAAREA>
                    <PROCESS_PO>
                      <POHEADER>
                        <DATETIME qualifier="DOCUMENT">
                          <YEAR>2026</YEAR>
                          <MONTH>12</MONTH>
                          <DAY>14</DAY>
                          <HOUR>17</HOUR>
                          <MINUTE>00</MINUTE>
                          <SECOND>00</SECOND>
                          <SUBSECOND>0000</SUBSECOND>
                          <TIMEZONE>+0100</TIMEZONE>
                        </DATETIME>
                        <AMOUNT qualifier="EXTENDED" type="T">
                          <VALUE>1289950</VALUE>
                          <NUMOFDEC>2</NUMOFDEC>
                          <SIGN>+</SIGN>
                          <CURRENCY>EUR</CURRENCY>
                          <DRCR>D</DRCR>
                        </AMOUNT>
                        <AMOUNT qualifier="FREIGHT" type="T">
                          <VALUE>4500</VALUE>
                          <NUMOFDEC>2</NUMOFDEC>
                          <SIGN>-</SIGN>
                          <CURRENCY>EUR</CURRENCY>
                          <DRCR>C</DRCR>
                        </AMOUNT>
                        <OPERAMT qualifier="UNIT" type="T">
                          <VALUE>107495</VALUE>
                          <NUMOFDEC>2</NUMOFDEC>
                          <SIGN>+</SIGN>
                          <CURRENCY>EUR</CURRENCY>
                          <UOMVALUE>1</UOMVALUE>
                          <UOMNUMDEC>0</UOMNUMDEC>
                          <UOM>EACH</UOM>
                        </OPERAMT>
                        <QUANTITY qualifier="ORDERED">
                          <VALUE>12</VALUE>
                          <NUMOFDEC>0</NUMOFDEC>
                          <SIGN>+</SIGN>
                          <UOM>EACH</UOM>
                        </QUANTITY>
                        <TEMPRATURE qualifier="STORAGE" type="MAX">
                          <VALUE>45</VALUE>
                          <NUMOFDEC>1</NUMOFDEC>
                          <SIGN>-</SIGN>
                        </TEMPRATURE>
                      </POHEADER>
                    </PROCESS_PO>
                  </DATAAREA>
                </PROCESS_PO_007>""", VEXOXMLIJ.printWithFormat(purchaseOrder()));
    }

    static Stream<Arguments> readingSegments() {
        return Stream.of(
                Arguments.of("/", "first AMOUNT", r(VEXOOGBDJ::getAMOUNT), "AMOUNT[EXTENDED, T, 1289950, 2, +, EUR, D]"),
                Arguments.of("/", "AMOUNT by qualifier and type", r(d -> VEXOOGBDJ.getAMOUNT(d, "FREIGHT", "T")),
                        "AMOUNT[FREIGHT, T, 4500, 2, -, EUR, C]"),
                Arguments.of("/", "AMOUNT by qualifier, any type", r(d -> VEXOOGBDJ.getAMOUNT(d, "FREIGHT", null)),
                        "AMOUNT[FREIGHT, T, 4500, 2, -, EUR, C]"),
                Arguments.of("/", "AMOUNT by type only", r(d -> VEXOOGBDJ.getAMOUNT(d, "", "T")),
                        "AMOUNT[EXTENDED, T, 1289950, 2, +, EUR, D]"),
                Arguments.of("/", "no such AMOUNT", r(d -> VEXOOGBDJ.getAMOUNT(d, "FREIGHT", "X")), null),
                Arguments.of("/", "first DATETIME is the control area's", r(VEXOOGBDJ::getDATETIME),
                        "DATETIME[CREATION, 2026, 12, 15, 06, 30, 00, 0000, +0100]"),
                Arguments.of("/", "DATETIME by qualifier", r(d -> VEXOOGBDJ.getDATETIME(d, "DOCUMENT")),
                        "DATETIME[DOCUMENT, 2026, 12, 14, 17, 00, 00, 0000, +0100]"),
                Arguments.of("/PROCESS_PO_007/DATAAREA", "DATETIME below the cursor", r(VEXOOGBDJ::getDATETIME),
                        "DATETIME[DOCUMENT, 2026, 12, 14, 17, 00, 00, 0000, +0100]"),
                Arguments.of("/PROCESS_PO_007/DATAAREA", "no SENDER below the cursor", r(VEXOOGBDJ::getSENDER), null),
                Arguments.of("/", "OPERAMT", r(VEXOOGBDJ::getOPERAMT), "OPERAMT[UNIT, T, 107495, 2, +, EUR, 1, 0, EACH]"),
                Arguments.of("/", "OPERAMT by qualifier, null type", r(d -> VEXOOGBDJ.getOPERAMT(d, "UNIT", null)),
                        "OPERAMT[UNIT, T, 107495, 2, +, EUR, 1, 0, EACH]"),
                Arguments.of("/", "QUANTITY", r(VEXOOGBDJ::getQUANTITY), "QUANTITY[ORDERED, 12, 0, +, EACH]"),
                Arguments.of("/", "QUANTITY of another qualifier", r(d -> VEXOOGBDJ.getQUANTITY(d, "SHIPPED")), null),
                Arguments.of("/", "TEMPRATURE", r(d -> VEXOOGBDJ.getTEMPRATURE(d, "STORAGE", "MAX")),
                        "TEMPRATURE[STORAGE, MAX, 45, 1, -]"),
                Arguments.of("/", "SENDER: null fields read back empty", r(VEXOOGBDJ::getSENDER),
                        "SENDER[ERP.SOUTH, PURCHASING, , PO-4711, 1, ENG, , ]"),
                Arguments.of("/", "BSR", r(VEXOOGBDJ::getBSR), "BSR[PROCESS, PO, 007]"),
                Arguments.of("/", "CNTROLAREA", r(VEXOOGBDJ::getCNTROLAREA),
                        "CNTROLAREA[BSR[PROCESS, PO, 007], SENDER[ERP.SOUTH, PURCHASING, , PO-4711, 1, ENG, , ], "
                                + "DATETIME[CREATION, 2026, 12, 15, 06, 30, 00, 0000, +0100]]"),
                Arguments.of("/PROCESS_PO_007/CNTROLAREA/BSR", "cursor on the segment itself", r(VEXOOGBDJ::getBSR),
                        "BSR[PROCESS, PO, 007]"));
    }

    static Function<VEXOCSRJ, Object> r(Function<VEXOCSRJ, Object> read) {
        return read;
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource
    void readingSegments(String cursor, String what, Function<VEXOCSRJ, Object> read, String expected) {
        VEXOCSRJ doc = purchaseOrder();
        assertTrue(VEXOXMLIJ.getElementWithKey(doc, cursor));
        Object segment = read.apply(doc);
        assertEquals(expected, segment == null ? null : segment.toString());
        assertEquals(cursor, VEXOXMLIJTest.cursor(doc), "reading never moves the cursor");
    }

    @Test
    void addSegmentMovesTheCursorToTheNewSegmentAndSetSegmentChangesIt() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument("BOD", "");
        assertTrue(VEXOOGBDJ.addQUANTITY(doc, new VEXOOGSegQuantity("A", "1", "0", "+", "EA")));
        assertEquals("/BOD", VEXOXMLIJTest.cursor(doc), "a plain add leaves the cursor");
        assertTrue(VEXOOGBDJ.addSegment(doc, new VEXOOGSegQuantity("B", "2", "0", "+", "EA")));
        assertEquals("/BOD/QUANTITY[2]", VEXOXMLIJTest.cursor(doc));
        assertTrue(VEXOOGBDJ.setSegment(doc, new VEXOOGSegQuantity(null, "20", null, "-", null)));
        assertEquals("/BOD/QUANTITY[2]", VEXOXMLIJTest.cursor(doc));
        assertTrue(VEXOOGBDJ.setQUANTITY(doc, new VEXOOGSegQuantity(null, "21", null, null, null)));
        assertTrue(VEXOXMLIJ.getFirstElement(doc));
        assertEquals(List.of("QUANTITY[A, 1, 0, +, EA]", "QUANTITY[B, 21, 0, -, EA]"),
                List.of(VEXOOGBDJ.getQUANTITY(doc, "A").toString(), VEXOOGBDJ.getQUANTITY(doc, "B").toString()));
        assertTrue(VEXOOGBDJ.setSegment(doc, new VEXOOGSegQuantity("A", "3", null, null, null)));
        assertEquals("/BOD/QUANTITY", VEXOXMLIJTest.cursor(doc), "setSegment moves to the segment it set");
        assertFalse(VEXOOGBDJ.setSegment(doc, new VEXOOGSegQuantity("C", "3", null, null, null)));
        assertEquals("/BOD/QUANTITY", VEXOXMLIJTest.cursor(doc));
    }

    static Stream<Arguments> settingSegments() {
        return Stream.of(
                Arguments.of("the identified AMOUNT only", s(d -> VEXOOGBDJ.setAMOUNT(d,
                        new VEXOOGSegAmount("FREIGHT", "T", "5000", null, null, null, null))),
                        r(d -> VEXOOGBDJ.getAMOUNT(d, "FREIGHT", "T")), "AMOUNT[FREIGHT, T, 5000, 2, -, EUR, C]"),
                Arguments.of("other AMOUNT untouched", s(d -> VEXOOGBDJ.setAMOUNT(d,
                        new VEXOOGSegAmount("FREIGHT", "T", "5000", null, null, null, null))),
                        r(VEXOOGBDJ::getAMOUNT), "AMOUNT[EXTENDED, T, 1289950, 2, +, EUR, D]"),
                Arguments.of("DATETIME by qualifier", s(d -> VEXOOGBDJ.setDATETIME(d,
                        new VEXOOGSegDatetime("DOCUMENT", null, null, "16", null, null, null, null, "-0500"))),
                        r(d -> VEXOOGBDJ.getDATETIME(d, "DOCUMENT")), "DATETIME[DOCUMENT, 2026, 12, 16, 17, 00, 00, 0000, -0500]"),
                Arguments.of("OPERAMT unit quantity", s(d -> VEXOOGBDJ.setOPERAMT(d,
                        new VEXOOGSegOperAmt("UNIT", "T", null, null, null, null, "250", "2", "KGM"))),
                        r(VEXOOGBDJ::getOPERAMT), "OPERAMT[UNIT, T, 107495, 2, +, EUR, 250, 2, KGM]"),
                Arguments.of("TEMPRATURE sign", s(d -> VEXOOGBDJ.setTEMPRATURE(d,
                        new VEXOOGSegTemprature("STORAGE", null, null, null, "+"))),
                        r(VEXOOGBDJ::getTEMPRATURE), "TEMPRATURE[STORAGE, MAX, 45, 1, +]"),
                Arguments.of("SENDER fields, empty text clears", s(d -> VEXOOGBDJ.setSENDER(d,
                        new VEXOOGSegSender(null, null, "ORDER", null, "", null, "UTF-8", null))),
                        r(VEXOOGBDJ::getSENDER), "SENDER[ERP.SOUTH, PURCHASING, ORDER, PO-4711, , ENG, UTF-8, ]"),
                Arguments.of("BSR revision", s(d -> VEXOOGBDJ.setBSR(d, new VEXOOGSegBSR(null, null, "008"))),
                        r(VEXOOGBDJ::getBSR), "BSR[PROCESS, PO, 008]"),
                Arguments.of("CNTROLAREA parts", s(d -> VEXOOGBDJ.setCNTROLAREA(d, new VEXOOGSegCntrolarea(
                        new VEXOOGSegBSR("SYNC", null, null), null,
                        new VEXOOGSegDatetime("CREATION", null, null, null, "07", null, null, null, null)))),
                        r(VEXOOGBDJ::getCNTROLAREA), "CNTROLAREA[BSR[SYNC, PO, 007], SENDER[ERP.SOUTH, PURCHASING, , "
                                + "PO-4711, 1, ENG, , ], DATETIME[CREATION, 2026, 12, 15, 07, 30, 00, 0000, +0100]]"));
    }

    static Function<VEXOCSRJ, Boolean> s(Function<VEXOCSRJ, Boolean> set) {
        return set;
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource
    void settingSegments(String what, Function<VEXOCSRJ, Boolean> set, Function<VEXOCSRJ, Object> read, String expected) {
        VEXOCSRJ doc = purchaseOrder();
        VEXOXMLIJ.getElementWithKey(doc, "/");
        assertTrue(set.apply(doc));
        assertEquals("/", VEXOXMLIJTest.cursor(doc));
        assertEquals(expected, read.apply(doc).toString());
    }

    @Test
    void setChangesOnlyFieldsAndFindsNothingToAddWhenTheSegmentIsMissing() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(doc, "<BOD><AMOUNT qualifier=\"Q\" type=\"T\" index=\"3\"><!--kept--><VALUE>1</VALUE>"
                + "<CURRENCY>USD</CURRENCY><EXTRA>x</EXTRA></AMOUNT></BOD>");
        assertTrue(VEXOOGBDJ.setAMOUNT(doc, new VEXOOGSegAmount("Q", "T", "2", "1", "-", null, "D")));
        assertEquals("<?xml version=\"1.0\"?><BOD><AMOUNT index=\"3\" qualifier=\"Q\" type=\"T\"><!--kept-->"
                + "<VALUE>2</VALUE><NUMOFDEC>1</NUMOFDEC><SIGN>-</SIGN><CURRENCY>USD</CURRENCY><DRCR>D</DRCR>"
                + "<EXTRA>x</EXTRA></AMOUNT></BOD>", VEXOXMLIJ.printWithoutFormat(doc));
        String before = VEXOXMLIJ.printWithoutFormat(doc);
        assertFalse(VEXOOGBDJ.setQUANTITY(doc, new VEXOOGSegQuantity("Q", "1", "0", "+", "EA")));
        assertFalse(VEXOOGBDJ.setAMOUNT(doc, new VEXOOGSegAmount("Q", "OTHER", "1", "0", "+", "EUR", "D")));
        assertEquals(before, VEXOXMLIJ.printWithoutFormat(doc));
    }

    /** A document in the OAGIS 7 form written the way some partners do: layout, odd fields, gaps. */
    static final String PARTNER_DOCUMENT = """
            <?xml version="1.0" encoding="ISO-8859-1"?>
            <SYNC_ITEM_003>
              <CNTROLAREA>
                <BSR><VERB value="SYNC"/><NOUN value="ITEM">ITEM</NOUN><REVISION value="003"/></BSR>
                <SENDER>
                  <LOGICALID> PLM.EAST </LOGICALID><COMPONENT>ENG</COMPONENT><REFERENCEID>77</REFERENCEID>
                  <CONFIRMATION>2</CONFIRMATION><LANGUAGE>DEU</LANGUAGE>
                </SENDER>
                <DATETIME qualifier="CREATION" type="T" index="1">
                  <YEAR>2026</YEAR><MONTH>1</MONTH><DAY>2</DAY><HOUR>3</HOUR><MINUTE>4</MINUTE><TIMEZONE>Z</TIMEZONE>
                </DATETIME>
              </CNTROLAREA>
              <DATAAREA>
                <SYNC_ITEM>
                  <AMOUNT qualifier="COST" type="T" index="1"><VALUE>995</VALUE><NUMOFDEC></NUMOFDEC>
                    <CURRENCY>CHF</CURRENCY><DRCR>D</DRCR></AMOUNT>
                  <OPERAMT qualifier="UNIT" type="T"><VALUE>1995</VALUE><NUMOFDEC>2</NUMOFDEC><SIGN>+</SIGN>
                    <CURRENCY>CHF</CURRENCY><UOMVALUE>100</UOMVALUE><UOMNUMOFDEC>2</UOMNUMOFDEC><UOM>KGM</UOM></OPERAMT>
                  <QUANTITY qualifier="ONHAND"><VALUE>5</VALUE><NUMOFDEC/><SIGN/><UOM>EACH</UOM></QUANTITY>
                  <TEMPRATURE qualifier="STORAGE" type="MIN"><VALUE>20</VALUE><NUMOFDEC>1</NUMOFDEC><SIGN>-</SIGN>
                    <UOM>CEL</UOM></TEMPRATURE>
                </SYNC_ITEM>
              </DATAAREA>
            </SYNC_ITEM_003>""";

    @Test
    void readsWhatPartnerDocumentsHoldWithoutFailing() {
        VEXOCSRJ doc = VEXOXMLIJ.createXMLDocument();
        VEXOXMLIJ.parse(doc, PARTNER_DOCUMENT);
        assertEquals("BSR[SYNC, ITEM, 003]", VEXOOGBDJ.getBSR(doc).toString());
        assertEquals("SENDER[PLM.EAST, ENG, null, 77, 2, DEU, null, null]", VEXOOGBDJ.getSENDER(doc).toString());
        VEXOOGSegDatetime created = VEXOOGBDJ.getDATETIME(doc, "CREATION");
        assertEquals("DATETIME[CREATION, 2026, 1, 2, 3, 4, 00, 0000, Z]", created.toString());
        assertEquals("2026-01-02T03:04:00Z", created.getFormattedDate(""));
        assertEquals("AMOUNT[COST, T, 995, 0, +, CHF, D]", VEXOOGBDJ.getAMOUNT(doc).toString());
        assertEquals("OPERAMT[UNIT, T, 1995, 2, +, CHF, 100, 2, KGM]", VEXOOGBDJ.getOPERAMT(doc).toString());
        assertEquals("QUANTITY[ONHAND, 5, 0, +, EACH]", VEXOOGBDJ.getQUANTITY(doc).toString());
        assertEquals("TEMPRATURE[STORAGE, MIN, 20, 1, -]", VEXOOGBDJ.getTEMPRATURE(doc, "STORAGE", "MIN").toString());
        assertTrue(VEXOOGBDJ.isOAGBOD(PARTNER_DOCUMENT));
        assertEquals("SYNC_ITEM_003", VEXOOGBDJ.getVerbNounRev(PARTNER_DOCUMENT));
        assertEquals("PLM.EAST", VEXOOGBDJ.getLogicalId(PARTNER_DOCUMENT));
    }

    static Stream<Arguments> segmentElements() {
        return Stream.of(
                Arguments.of("AMOUNT", "", "", "", 1, "/PROCESS_PO_007/DATAAREA/PROCESS_PO/POHEADER/AMOUNT"),
                Arguments.of("AMOUNT", "", "", "", 2, "/PROCESS_PO_007/DATAAREA/PROCESS_PO/POHEADER/AMOUNT[2]"),
                Arguments.of("AMOUNT", "FREIGHT", "T", "", 1, "/PROCESS_PO_007/DATAAREA/PROCESS_PO/POHEADER/AMOUNT[2]"),
                Arguments.of("AMOUNT", "FREIGHT", "", "", 2, null),
                Arguments.of("DATETIME", "DOCUMENT", "", "", 1, "/PROCESS_PO_007/DATAAREA/PROCESS_PO/POHEADER/DATETIME"),
                Arguments.of("*", "UNIT", "", "", 1, "/PROCESS_PO_007/DATAAREA/PROCESS_PO/POHEADER/OPERAMT"),
                Arguments.of("AMOUNT", "", "", "1", 1, null),
                Arguments.of("PROCESS_PO_007", "", "", "", 1, "/PROCESS_PO_007"));
    }

    @ParameterizedTest
    @MethodSource
    void segmentElements(String name, String qualifier, String type, String index, int n, String expected) {
        VEXOCSRJ doc = purchaseOrder();
        VEXOXMLIJ.getFirstElement(doc);
        assertEquals(expected != null, VEXOOGBDJ.getSegmentElement(doc, name, qualifier, type, index, n));
        assertEquals(expected != null ? expected : "/PROCESS_PO_007", VEXOXMLIJTest.cursor(doc));
    }

    static Stream<Arguments> refusals() {
        return Stream.of(
                Arguments.of("add on the document node", IllegalStateException.class,
                        c(d -> VEXOOGBDJ.addBSR(d, "SHOW", "PO", "001"))),
                Arguments.of("field XML cannot carry", IllegalArgumentException.class,
                        c(d -> { VEXOXMLIJ.getFirstElement(d); VEXOOGBDJ.addSegment(d, new VEXOOGSegQuantity("Q", "1\u0000", "0", "+", "EA")); })),
                Arguments.of("set with a field XML cannot carry", IllegalArgumentException.class,
                        c(d -> VEXOOGBDJ.setCNTROLAREA(d, new VEXOOGSegCntrolarea(new VEXOOGSegBSR("X", null, null),
                                new VEXOOGSegSender("\uFFFF", null, null, null, null, null, null, null), null)))),
                Arguments.of("occurrence 0", IllegalArgumentException.class,
                        c(d -> VEXOOGBDJ.getSegmentElement(d, "AMOUNT", "", "", "", 0))),
                Arguments.of("empty segment name", IllegalArgumentException.class,
                        c(d -> VEXOOGBDJ.getSegmentElement(d, "", "", "", "", 1))),
                Arguments.of("null segment", NullPointerException.class, c(d -> VEXOOGBDJ.addAMOUNT(d, null))));
    }

    static Consumer<VEXOCSRJ> c(Consumer<VEXOCSRJ> call) {
        return call;
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource
    void refusals(String what, Class<? extends Throwable> refusal, Consumer<VEXOCSRJ> call) {
        VEXOCSRJ doc = purchaseOrder();
        VEXOXMLIJ.getElementWithKey(doc, "/");
        String before = VEXOXMLIJ.printWithoutFormat(doc);
        assertThrows(refusal, () -> call.accept(doc));
        assertEquals(before, VEXOXMLIJ.printWithoutFormat(doc), "a refused change changes nothing");
    }

    /** A confirmation BOD answering a purchase order. */
    static String confirmation(String statusLevel) {
        return """
                <?xml version="1.0" encoding="UTF-8"?>
                <CONFIRM_BOD_004>
                  <CNTROLAREA>
                    <BSR><VERB value="CONFIRM">CONFIRM</VERB><NOUN value="BOD">BOD</NOUN><REVISION value="004">004</REVISION></BSR>
                    <SENDER><LOGICALID>SUPPLIER.7</LOGICALID><COMPONENT>SALES</COMPONENT><TASK/>
                      <REFERENCEID>C-1</REFERENCEID><CONFIRMATION>0</CONFIRMATION><LANGUAGE>ENG</LANGUAGE>
                      <CODEPAGE/><AUTHID/></SENDER>
                  </CNTROLAREA>
                  <DATAAREA><CONFIRM_BOD><CONFIRM>
                    <STATUSLVL>%s</STATUSLVL><DESCRIPTN>checked</DESCRIPTN><ORIGREF>PO-4711</ORIGREF>
                  </CONFIRM></CONFIRM_BOD></DATAAREA>
                </CONFIRM_BOD_004>""".formatted(statusLevel);
    }

    static final String ORDER_TEXT = VEXOXMLIJ.printWithFormat(purchaseOrder());

    static Stream<Arguments> bodQueries() {
        String derivedGuid = UUID.nameUUIDFromBytes("ERP.SOUTH\0PO-4711".getBytes(StandardCharsets.UTF_8)).toString();
        String withGuid = ORDER_TEXT.replace("<AUTHID/>", "<AUTHID/><GUID> 6f1c0a5e-0000-4000-8000-000000000001 </GUID>");
        String noDataArea = "<PROCESS_PO_007>" + ORDER_TEXT.substring(ORDER_TEXT.indexOf("<CNTROLAREA>"),
                ORDER_TEXT.indexOf("</CNTROLAREA>") + 13) + "</PROCESS_PO_007>";
        return Stream.of(
                Arguments.of("verb and noun", q(VEXOOGBDJ::getVerbNoun), ORDER_TEXT, "PROCESS_PO"),
                Arguments.of("verb, noun and revision", q(VEXOOGBDJ::getVerbNounRev), ORDER_TEXT, "PROCESS_PO_007"),
                Arguments.of("no revision", q(VEXOOGBDJ::getVerbNounRev),
                        ORDER_TEXT.replace("<REVISION value=\"007\">007</REVISION>", ""), null),
                Arguments.of("logical ID", q(VEXOOGBDJ::getLogicalId), ORDER_TEXT, "ERP.SOUTH"),
                Arguments.of("reference ID", q(VEXOOGBDJ::getReferenceId), ORDER_TEXT, "PO-4711"),
                Arguments.of("no control area", q(VEXOOGBDJ::getReferenceId), "<X/>", null),
                Arguments.of("derived GUID", q(VEXOOGBDJ::getGUID), ORDER_TEXT, derivedGuid),
                Arguments.of("GUID the sender gave", q(VEXOOGBDJ::getGUID), withGuid, "6f1c0a5e-0000-4000-8000-000000000001"),
                Arguments.of("no GUID without reference ID", q(VEXOOGBDJ::getGUID),
                        ORDER_TEXT.replace("PO-4711", ""), null),
                Arguments.of("confirmation", q(VEXOOGBDJ::getConfirmation), ORDER_TEXT, 1),
                Arguments.of("confirmation missing", q(VEXOOGBDJ::getConfirmation),
                        ORDER_TEXT.replace("<CONFIRMATION>1</CONFIRMATION>", ""), 0),
                Arguments.of("a BOD", q(VEXOOGBDJ::isOAGBOD), ORDER_TEXT, true),
                Arguments.of("a confirmation BOD", q(VEXOOGBDJ::isOAGBOD), confirmation("00"), true),
                Arguments.of("no DATAAREA", q(VEXOOGBDJ::isOAGBOD), noDataArea, false),
                Arguments.of("no noun", q(VEXOOGBDJ::isOAGBOD), ORDER_TEXT.replace("<NOUN value=\"PO\">PO</NOUN>", ""), false),
                Arguments.of("not XML", q(VEXOOGBDJ::isOAGBOD), "PROCESS_PO_007", false),
                Arguments.of("DTD", q(VEXOOGBDJ::isOAGBOD), "<!DOCTYPE X SYSTEM \"http://127.0.0.1:1/x.dtd\">" + ORDER_TEXT, false),
                Arguments.of("status level", q(VEXOOGBDJ::getCnfDDAStatusLvl), confirmation(" 20 "), "20"),
                Arguments.of("no status level", q(VEXOOGBDJ::getCnfDDAStatusLvl), ORDER_TEXT, null),
                Arguments.of("success", q(VEXOOGBDJ::isCnfDDAStatusLvlError), confirmation("00"), false),
                Arguments.of("error", q(VEXOOGBDJ::isCnfDDAStatusLvlError), confirmation("20"), true),
                Arguments.of("unknown level is an error", q(VEXOOGBDJ::isCnfDDAStatusLvlError), confirmation("BAD"), true));
    }

    static Function<String, Object> q(Function<String, Object> query) {
        return query;
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource
    void bodQueries(String what, Function<String, Object> query, String bod, Object expected) {
        assertEquals(expected, query.apply(bod));
    }

    @Test
    void bodQueriesRefuseTextsTheyCannotAnswer() {
        List<Runnable> refused = List.of(
                () -> VEXOOGBDJ.getLogicalId("<unclosed>"),
                () -> VEXOOGBDJ.getVerbNoun("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"),
                () -> VEXOOGBDJ.getConfirmation(ORDER_TEXT.replace("<CONFIRMATION>1<", "<CONFIRMATION>often<")),
                () -> VEXOOGBDJ.isCnfDDAStatusLvlError(ORDER_TEXT),
                () -> VEXOOGBDJ.setConfirmation(ORDER_TEXT, "3"),
                () -> VEXOOGBDJ.setLogicalId("<X><CNTROLAREA/><DATAAREA/></X>", "A"));
        for (Runnable query : refused) {
            assertThrows(IllegalArgumentException.class, query::run);
        }
        assertThrows(NullPointerException.class, () -> VEXOOGBDJ.getGUID(null));
    }

    @Test
    void settersOnBodTextChangeOnlyTheirField() {
        String changed = VEXOOGBDJ.setConfirmation(ORDER_TEXT, "2");
        assertEquals(ORDER_TEXT.replace("?>\n<", "?><")
                .replace("<CONFIRMATION>1</CONFIRMATION>", "<CONFIRMATION>2</CONFIRMATION>"), changed);
        assertEquals(2, VEXOOGBDJ.getConfirmation(changed));
        String renamed = VEXOOGBDJ.setLogicalId(changed, "ERP.NORTH");
        assertEquals("ERP.NORTH", VEXOOGBDJ.getLogicalId(renamed));
        assertEquals(changed.replace("ERP.SOUTH", "ERP.NORTH"), renamed);
        String added = VEXOOGBDJ.setConfirmation(
                "<?xml version=\"1.0\" standalone=\"yes\"?><X><CNTROLAREA><SENDER><LOGICALID>L</LOGICALID>"
                        + "<LANGUAGE>ENG</LANGUAGE></SENDER></CNTROLAREA></X>", "0");
        assertEquals("<?xml version=\"1.0\" standalone=\"yes\"?><X><CNTROLAREA><SENDER><LOGICALID>L</LOGICALID>"
                + "<CONFIRMATION>0</CONFIRMATION><LANGUAGE>ENG</LANGUAGE></SENDER></CNTROLAREA></X>", added);
    }

    static Stream<Arguments> datetimesFromText() {
        return Stream.of(
                Arguments.of("2026-12-15T06:30:00+01:00", "", "DATETIME[Q, 2026, 12, 15, 06, 30, 00, 0000, +0100]"),
                Arguments.of("2026-12-15T06:30:05.12345-05:30", "", "DATETIME[Q, 2026, 12, 15, 06, 30, 05, 1234, -0530]"),
                Arguments.of("2026-12-15T06:30", "", "DATETIME[Q, 2026, 12, 15, 06, 30, 00, 0000, ]"),
                Arguments.of("20261215", "yyyyMMdd", "DATETIME[Q, 2026, 12, 15, 00, 00, 00, 0000, ]"),
                Arguments.of("15 Dec 2026 06:30:59 +0100", "dd MMM yyyy HH:mm:ss Z", "DATETIME[Q, 2026, 12, 15, 06, 30, 59, 0000, +0100]"));
    }

    @ParameterizedTest
    @MethodSource
    void datetimesFromText(String text, String pattern, String expected) {
        VEXOOGSegDatetime made = VEXOOGSegDatetime.createDatetime("Q", text, pattern);
        assertEquals(expected, made.toString());
        String iso = made.getFormattedDate("");
        assertEquals(iso, VEXOOGSegDatetime.createDatetime("Q", iso, "").getFormattedDate(""), "ISO text round-trips");
    }

    static Stream<Arguments> formattedDates() {
        VEXOOGSegDatetime winter = new VEXOOGSegDatetime("Q", "2026", "12", "15", "06", "30", "05", "5", "+0100");
        VEXOOGSegDatetime local = new VEXOOGSegDatetime("Q", "2026", "02", "28", "23", "59", null, null, "");
        return Stream.of(
                Arguments.of(winter, "", "2026-12-15T06:30:05.5+01:00"),
                Arguments.of(winter, "yyyyMMddHHmmss", "20261215063005"),
                Arguments.of(winter, "EEEE, d MMMM yyyy, HH:mm xxx", "Tuesday, 15 December 2026, 06:30 +01:00"),
                Arguments.of(winter, "SSSS", "5000"),
                Arguments.of(local, "", "2026-02-28T23:59:00"),
                Arguments.of(local, "dd.MM.yy", "28.02.26"));
    }

    @ParameterizedTest
    @MethodSource
    void formattedDates(VEXOOGSegDatetime datetime, String pattern, String expected) {
        assertEquals(expected, datetime.getFormattedDate(pattern));
    }

    @Test
    void datetimesThatCannotBeMadeOrFormattedAreRefused() {
        VEXOOGSegDatetime local = new VEXOOGSegDatetime("Q", "2026", "02", "28", "23", "59", "00", "0000", "");
        List<Runnable> refused = List.of(
                () -> VEXOOGSegDatetime.createDatetime("Q", "15.12.2026", ""),
                () -> VEXOOGSegDatetime.createDatetime("Q", "2026-12-15", "not a {pattern"),
                () -> local.getFormattedDate("xxx"),
                () -> new VEXOOGSegDatetime("Q", "2026", "02", "30", "00", "00", "00", "0000", "").getFormattedDate(""),
                () -> new VEXOOGSegDatetime("Q", "2026", "xx", "01", "00", "00", "00", "0000", "").getFormattedDate(""),
                () -> new VEXOOGSegDatetime("Q", "2026", "01", "01", "00", "00", "00", "0000", "CET").getFormattedDate(""),
                () -> new VEXOOGSegDatetime("Q").getFormattedDate(""));
        for (Runnable call : refused) {
            assertThrows(IllegalArgumentException.class, call::run);
        }
    }

    @Test
    void currentTimeKeepsTheQualifierAndLiesBetweenTwoClockReadings() {
        OffsetDateTime before = OffsetDateTime.now().truncatedTo(ChronoUnit.MILLIS).minusNanos(1);
        VEXOOGSegDatetime datetime = new VEXOOGSegDatetime("CREATION");
        assertEquals(datetime, datetime.setToCurrentTime());
        OffsetDateTime after = OffsetDateTime.now();
        OffsetDateTime made = OffsetDateTime.parse(datetime.getFormattedDate(""));
        assertEquals("CREATION", datetime.getQualifier());
        assertTrue(!made.isBefore(before.minusNanos(100_000)) && !made.isAfter(after), made + " not within " + before + ".." + after);
        assertEquals(4, datetime.getSubsecond().length());
        assertTrue(datetime.getTimezone().matches("[+-]\\d{4}"), datetime.getTimezone());
    }

    @Test
    void everyReaderReadsWhatEveryAdderWrote() throws ReflectiveOperationException {
        VEXOCSRJ doc = purchaseOrder();
        VEXOXMLIJ.getElementWithKey(doc, "/");
        for (Method getter : VEXOOGBDJ.class.getMethods()) {
            if (getter.getName().startsWith("get") && getter.getParameterCount() == 1
                    && getter.getParameterTypes()[0] == VEXOCSRJ.class) {
                assertTrue(getter.invoke(null, doc) instanceof VEXOOGSegment, getter.getName());
            }
        }
    }
}
