// The XML binding against the real VEXOXMLIJ and VEXOCSRJ classes.
#include "xmli_test_support.h"

#include <cstring>
#include <regex>
#include <thread>

using namespace xmlitest;

namespace {

// Class name that every trace line and error message of the binding names for its static calls;
// the tracing test builds its expected lines from it and the table-order test looks the method IDs
// up in it.
constexpr const char *kClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ";

// A document parsed from text through the binding.
Document parsed(BRXXMLIC *xml, const char *text) {
    // Makes an empty document and fills it with parse. If creation fails, the EXPECT records the
    // failure and the empty Document is returned, so the caller's own checks fail.
    Document doc(xml->createXMLDocumentNoDoc(xml));
    EXPECT_TRUE(doc);
    if (doc) xml->parse(xml, doc.get(), text);
    return doc;
}

// Unformatted print of a document. A null answer comes back as the text "<null>", so string
// comparisons show it instead of throwing from value().
std::string print(BRXXMLIC *xml, BRXCSRC doc) {
    return take(xml->printWithoutFormat(xml, doc)).value_or("<null>");
}

}  // namespace

// create() passes no runtime, so the object makes one: the live count rises by exactly one while
// it exists and falls back when it is deleted.
TEST(InterfaceObject, CreateWithoutRuntimeOwnsExactlyOneNewOne) {
    int before = BRXRT_liveCount();
    Interface xml = create();
    ASSERT_TRUE(xml);
    // A flag of 1 marks the runtime as the object's own; delete removes it only then.
    EXPECT_EQ(*xml->fmrtInternalFlag, 1);
    EXPECT_NE(xml->fmrt, nullptr);
    EXPECT_EQ(xml->env, jvmtest::env());
    EXPECT_EQ(BRXRT_liveCount(), before + 1);
    xml.reset();
    EXPECT_EQ(BRXRT_liveCount(), before);
}

// With a runtime passed in, the flag is 0 and delete leaves the live count alone. The runtime
// still accepts an error record afterwards, so it was not deleted.
TEST(InterfaceObject, CreateWithCallersRuntimeLeavesItToTheCaller) {
    Runtime rt;
    BRXXMLIC *xml = BRXXMLIC_create(rt.get());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->fmrt, rt.get());
    EXPECT_EQ(*xml->fmrtInternalFlag, 0);
    int live = BRXRT_liveCount();
    xml->BRXXMLIC_delete(xml);
    EXPECT_EQ(BRXRT_liveCount(), live);
    BRX_setErrorMsg(rt.get(), "f", "m", "c", "s", "s", 1, "d", "t");
    EXPECT_EQ(rt.errorCount(), 1);
}

// Two distinct objects point at one record, so the method table is built once per process, not
// once per object.
TEST(InterfaceObject, ObjectsShareOneMethodTable) {
    Interface a = create(), b = create();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->record, b->record);
    auto *table = static_cast<void **>(a->record);
    // Environment, vmValue, the class, then 54 identifiers, none missing.
    EXPECT_EQ(table[0], jvmtest::env());
    EXPECT_EQ(table[1], jvmtest::vm());
    // The class must be held as a global reference because the table outlives the create call that
    // looked it up.
    EXPECT_EQ(jvmtest::env()->GetObjectRefType(static_cast<jobject>(table[2])), JNIGlobalRefType);
    // field + 1 gives the 1-based position in the message: table slot 3 is reported as field 4.
    for (int field = 3; field < 57; ++field)
        EXPECT_NE(table[field], nullptr) << "table field " << field + 1;
}

// The identifiers stand in the table in the order of the Java methods, not of the operations.
TEST(InterfaceObject, TheTableHoldsEachOverloadAtItsEntry) {
// D and S shorten JNI type descriptors. For example, "(" D S ")Z" names a static method that takes
// a document and a String and returns boolean.
#define D "Lcom/tarvik/zyrel/adapters/tuk/kfs/VEXOCSRJ;"
#define S "Ljava/lang/String;"
    // Exactly 54 entries, one per table slot from 3 to 56, in the order the table holds them.
    const std::pair<const char *, const char *> entries[54] = {
        {"addAttribute", "(" D S S ")Z"},
        {"addCDATASection", "(" D S ")Z"},
        {"addComment", "(" D S ")Z"},
        {"addCommentAfter", "(" D S ")Z"},
        {"addCommentBefore", "(" D S ")Z"},
        {"addElement", "(" D S ")Z"},
        {"addElementText", "(" D S S ")Z"},
        {"addPI", "(" D S S ")Z"},
        {"addPIAfter", "(" D S S ")Z"},
        {"addPIBefore", "(" D S S ")Z"},
        {"addText", "(" D S ")Z"},
        {"createXMLDocument", "(" S S ")" D},
        {"createXMLDocument", "(" S S S ")" D},
        {"createXMLDocument", "(" S S S S S S ")" D},
        {"createXMLDocument", "()" D},
        {"getAttribute", "(" D S ")" S},
        {"getAttribute", "(" D S S ")" S},
        {"getCDATASection", "(" D ")" S},
        {"getComment", "(" D ")" S},
        {"getComment", "(" D "I)" S},
        {"getCommentAfter", "(" D ")" S},
        {"getCommentAfter", "(" D "I)" S},
        {"getCommentBefore", "(" D ")" S},
        {"getCommentBefore", "(" D "I)" S},
        {"getElement", "(" D S ")Z"},
        {"getElement", "(" D S "I)Z"},
        {"getElement", "(" D S S ")Z"},
        {"getElement", "(" D S S "I)Z"},
        {"getElementNext", "(" D S ")Z"},
        {"getElementsValues", "(Ljava/util/Vector;" S ")Ljava/util/Vector;"},
        {"getElementText", "(" D S ")" S},
        {"getElementText", "(" D S "I)" S},
        {"getElementText", "(" D S S ")" S},
        {"getElementText", "(" D S S "I)" S},
        {"getElementTextWithKey", "(" D S ")" S},
        {"getElementWithKey", "(" D S ")Z"},
        {"getFirstElement", "(" D ")Z"},
        {"getPI", "(" D S ")" S},
        {"getPI", "(" D S "I)" S},
        {"getPIAfter", "(" D S ")" S},
        {"getPIAfter", "(" D S "I)" S},
        {"getPIBefore", "(" D S ")" S},
        {"getPIBefore", "(" D S "I)" S},
        {"getText", "(" D ")" S},
        {"getText", "(" D "I)" S},
        {"parse", "(" D S ")V"},
        {"parseNoDeclObtained", "(" D S ")V"},
        {"printWithFormat", "(" D ")" S},
        {"printWithFormat", "(" D "SS)" S},
        {"printWithoutFormat", "(" D ")" S},
        {"removeNode", "(" D ")Z"},
        {"setElementText", "(" D S S ")Z"},
        {"setText", "(" D S S ")Z"},
        {"setText", "(" D S ")Z"},
    };
#undef D
#undef S
    Interface xml = create();
    ASSERT_TRUE(xml);
    auto *table = static_cast<void **>(xml->record);
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    // GetStaticMethodID on the same class is expected to give back the same IDs the binding
    // stored, so each slot can be compared directly.
    jclass cls = env->FindClass(kClass);
    for (int entry = 0; entry < 54; ++entry) {
        // The trace shows the 1-based entry, so a mismatch in slot 3 reports entry 1.
        SCOPED_TRACE(entry + 1);
        EXPECT_EQ(table[3 + entry],
                  env->GetStaticMethodID(cls, entries[entry].first, entries[entry].second));
    }
}

// The first create builds the table. The second only enters init_xmliC2xmliJ and goes straight to
// setBRXXMLIC: no class lookup and no monitor lines appear.
TEST(InterfaceObject, ASecondCreateLooksNothingUp) {
    Interface first = create();
    DebugLevel debug(3);
    // The second object is deleted inside the lambda, so its delete lines are captured too; the
    // "NULL fmrt." line comes from create() passing no runtime.
    std::string out = stdoutOf([] { Interface second = create(); });
    EXPECT_EQ(out,
              "BRXXMLIC::BRXXMLIC_create: entering ...\n"
              "BRXXMLIC::BRXXMLIC_create: NULL fmrt.\n"
              "BRXXMLIC::init_xmliC2xmliJ: entering ...\n"
              "BRXXMLIC::setBRXXMLIC: entering ...\n"
              "BRXXMLIC::setBRXXMLIC: leaving ...\n"
              "BRXXMLIC::BRXXMLIC_create: leaving ...\n"
              "BRXXMLIC::BRXXMLIC_delete: entering ...\n"
              "BRXXMLIC::BRXXMLIC_delete: leaving ...\n");
}

// The line announcing that the owned runtime is deleted appears at level 4 and not at level 3.
// Each pass creates its object before raising the level, so only the delete is traced.
TEST(InterfaceObject, DeleteTracesTheRuntimeDeletionFromLevel4) {
    for (int level : {3, 4}) {
        Interface xml = create();
        DebugLevel debug(level);
        std::string out = stdoutOf([&] { xml.reset(); });
        std::string deletion =
            "BRXXMLIC::BRXXMLIC_delete: f->fmrtInternalFlag <1>, deleting FMRT\n";
        EXPECT_EQ(out.find(deletion) != std::string::npos, level == 4) << out;
    }
    // Deleting a null object writes only its entering line. The DebugLevel is destroyed before
    // xml, so the real delete of xml at scope end runs silently at level 0.
    Interface xml = create();
    DebugLevel debug(4);
    EXPECT_EQ(stdoutOf([&] { xml->BRXXMLIC_delete(nullptr); }),
              "BRXXMLIC::BRXXMLIC_delete: entering ...\n");
}

TEST(InterfaceObject, SetDebugAndVersion) {
    // setDebug answers the level it has just set: 5, then 0. Ending at 0 keeps later tests quiet.
    EXPECT_EQ(BRXXMLIC_setDebug(5), 5);
    EXPECT_EQ(BRXXMLIC_setDebug(0), 0);
    // The version text with argument 1 carries the source file name.
    const char *text = BRXXMLIC_version(1);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "BRXXMLIC.cpp"), nullptr) << text;
}

// Builds a document through every kind of change, prints it, parses the print into another
// document and reads everything back from there.
TEST(RoundTrip, BuildPrintParseAndReadBack) {
    Runtime rt;
    Interface owner = create(rt.get());
    BRXXMLIC *xml = owner.get();
    Document doc(xml->createXMLDocument(xml, "ORDER", ""));
    ASSERT_TRUE(doc);
    BRXCSRC d = doc.get();
    EXPECT_EQ(xml->addAttribute(xml, d, "id", "4711"), 1);
    EXPECT_EQ(xml->addComment(xml, d, " lines follow "), 1);
    EXPECT_EQ(xml->addPI(xml, d, "route", "fast"), 1);
    EXPECT_EQ(xml->addElement(xml, d, "LINE"), 1);  // the cursor moves to the new line
    EXPECT_EQ(xml->addAttribute(xml, d, "no", "1"), 1);
    EXPECT_EQ(xml->addElementText(xml, d, "SKU", "A-1"), 1);
    EXPECT_EQ(xml->addElementText(xml, d, "QTY", "2"), 1);
    // Moving back to the root first makes the second LINE a sibling of the first; the later
    // "LINE[2]" and "/ORDER" lookups depend on this.
    EXPECT_EQ(xml->getFirstElement(xml, d), 1);
    EXPECT_EQ(xml->addElement(xml, d, "LINE"), 1);
    EXPECT_EQ(xml->addAttribute(xml, d, "no", "2"), 1);
    EXPECT_EQ(xml->addElementText(xml, d, "SKU", "B-7"), 1);
    EXPECT_EQ(xml->addElementText(xml, d, "QTY", "5"), 1);
    // The cursor is on the second LINE, so these comments and PIs are placed around it, at root
    // level.
    EXPECT_EQ(xml->addCommentAfter(xml, d, " after the second line "), 1);
    EXPECT_EQ(xml->addCommentBefore(xml, d, " before the second line "), 1);
    EXPECT_EQ(xml->addPIAfter(xml, d, "mark", "after"), 1);
    EXPECT_EQ(xml->addPIBefore(xml, d, "mark", "before"), 1);
    EXPECT_EQ(xml->getFirstElement(xml, d), 1);
    EXPECT_EQ(xml->addElement(xml, d, "NOTE"), 1);
    // Text and CDATA go into NOTE one after the other; getText later returns them joined and
    // getTextWithOccurrence 1 returns only the text.
    EXPECT_EQ(xml->addText(xml, d, "fragile "), 1);
    EXPECT_EQ(xml->addCDATASection(xml, d, "<handle with care>"), 1);
    EXPECT_EQ(rt.errorCount(), 0);

    std::string first = print(xml, d);
    // Indent 4 gives lines starting "\n    <LINE". The default format indents by 2, and the
    // unformatted print has no line breaks between elements, so all three texts differ.
    std::string formatted = take(xml->printWithFormat(xml, d, 4, 0)).value();
    std::string byDefault = take(xml->printWithDefaultFormat(xml, d)).value();
    EXPECT_NE(formatted, first);
    EXPECT_NE(formatted.find("\n    <LINE"), std::string::npos) << formatted;
    EXPECT_NE(byDefault.find("\n  <LINE"), std::string::npos) << byDefault;

    // Each of the three prints parses back to the same content.
    for (const std::string &text : {first, formatted, byDefault}) {
        // Every parsed print reprints unformatted as the first print, so indentation whitespace is
        // not kept as content.
        Document again = parsed(xml, text.c_str());
        EXPECT_EQ(print(xml, again.get()), first);
    }

    Document copy = parsed(xml, formatted.c_str());
    BRXCSRC c = copy.get();
    EXPECT_EQ(take(xml->getAttribute(xml, c, "id")), "4711");
    EXPECT_EQ(take(xml->getComment(xml, c)), " lines follow ");
    // Root-level comments in document order are " lines follow ", then the before-comment, then
    // the after-comment, so occurrence 2 is the before-comment.
    EXPECT_EQ(take(xml->getCommentWithOccurrence(xml, c, 2)), " before the second line ");
    EXPECT_EQ(take(xml->getPI(xml, c, "route")), "fast");
    // The mark PIs stand as before, then after, so occurrence 2 is "after".
    EXPECT_EQ(take(xml->getPIWithOccurrence(xml, c, "mark", 2)), "after");
    EXPECT_EQ(take(xml->getElementText(xml, c, "SKU")), "A-1");
    EXPECT_EQ(take(xml->getElementTextWithOccurrence(xml, c, "SKU", 2)), "B-7");
    EXPECT_EQ(take(xml->getElementTextKeyName(xml, c, "LINE[2]", "QTY")), "5");
    EXPECT_EQ(take(xml->getElementTextKeyNameOccurrence(xml, c, "/ORDER", "QTY", 2)), "5");
    // A path without an index takes the first LINE, so SKU is A-1.
    EXPECT_EQ(take(xml->getElementTextWithKey(xml, c, "LINE/SKU")), "A-1");
    EXPECT_EQ(take(xml->getAttributeWithKey(xml, c, "LINE[2]", "no")), "2");

    // The cursor moves to the second LINE, so the attribute, After/Before and occurrence 1 reads
    // below are relative to it.
    EXPECT_EQ(xml->getElementWithOccurrence(xml, c, "LINE", 2), 1);
    EXPECT_EQ(take(xml->getAttribute(xml, c, "no")), "2");
    EXPECT_EQ(take(xml->getCommentAfter(xml, c)), " after the second line ");
    EXPECT_EQ(take(xml->getCommentBefore(xml, c)), " before the second line ");
    EXPECT_EQ(take(xml->getPIAfter(xml, c, "mark")), "after");
    EXPECT_EQ(take(xml->getPIBefore(xml, c, "mark")), "before");
    EXPECT_EQ(take(xml->getCommentAfterWithOccurrence(xml, c, 1)), " after the second line ");
    EXPECT_EQ(take(xml->getCommentBeforeWithOccurrence(xml, c, 1)), " before the second line ");
    EXPECT_EQ(take(xml->getPIAfterWithOccurrence(xml, c, "mark", 1)), "after");
    EXPECT_EQ(take(xml->getPIBeforeWithOccurrence(xml, c, "mark", 1)), "before");
    // Moves forward from the second LINE to the NOTE sibling.
    EXPECT_EQ(xml->getElementNext(xml, c, "NOTE"), 1);
    EXPECT_EQ(take(xml->getText(xml, c)), "fragile <handle with care>");
    EXPECT_EQ(take(xml->getTextWithOccurrence(xml, c, 1)), "fragile ");
    EXPECT_EQ(take(xml->getCDATASection(xml, c)), "<handle with care>");

    // The cursor moves to the first LINE and then to its QTY child, so getText reads "2". The
    // key-name forms then move to the first and second SKU under /ORDER: A-1, then B-7.
    EXPECT_EQ(xml->getElementWithKey(xml, c, "/ORDER/LINE"), 1);
    EXPECT_EQ(xml->getElement(xml, c, "QTY"), 1);
    EXPECT_EQ(take(xml->getText(xml, c)), "2");
    EXPECT_EQ(xml->getElementKeyName(xml, c, "/ORDER", "SKU"), 1);
    EXPECT_EQ(take(xml->getText(xml, c)), "A-1");
    EXPECT_EQ(xml->getElementKeyNameOccurrence(xml, c, "/ORDER", "SKU", 2), 1);
    EXPECT_EQ(take(xml->getText(xml, c)), "B-7");
    // None of the reads or moves above left an error record.
    EXPECT_EQ(rt.errorCount(), 0);
}

TEST(RoundTrip, ChangesAreSeenInTheNextPrint) {
    Interface owner = create();
    BRXXMLIC *xml = owner.get();
    Document doc = parsed(xml, "<A><B>old</B><C>gone</C><D/></A>");
    BRXCSRC d = doc.get();
    EXPECT_EQ(xml->setElementText(xml, d, "B", "new"), 1);
    // D is empty in the source; setting its text by key fills it, as the final print shows.
    EXPECT_EQ(xml->setTextWithKey(xml, d, "D", "filled"), 1);
    // The cursor moves to C. setText changes it and getText sees the change; removeNode then drops
    // C entirely, so neither "gone" nor "changed" is printed.
    EXPECT_EQ(xml->getElement(xml, d, "C"), 1);
    EXPECT_EQ(xml->setText(xml, d, "changed"), 1);
    EXPECT_EQ(take(xml->getText(xml, d)), "changed");
    EXPECT_EQ(xml->removeNode(xml, d), 1);
    std::string text = print(xml, d);
    EXPECT_NE(text.find("<A><B>new</B><D>filled</D></A>"), std::string::npos) << text;
}

TEST(RoundTrip, CreatorsMakeTheirDocuments) {
    Interface owner = create();
    BRXXMLIC *xml = owner.get();
    // The namespace and prefix give a prefixed root that carries its xmlns declaration.
    Document ids(xml->createXMLDocumentWithIDs(xml, "Invoice", "urn:example:invoice", "inv"));
    ASSERT_TRUE(ids);
    EXPECT_NE(print(xml, ids.get()).find("<inv:Invoice xmlns:inv=\"urn:example:invoice\"/>"),
              std::string::npos)
        << print(xml, ids.get());
    // Version, encoding and standalone appear in the XML declaration; the two null arguments leave
    // their parts out.
    Document all(
        xml->createXMLDocumentAllFields(xml, "R", nullptr, nullptr, "1.0", "ISO-8859-1", "yes"));
    ASSERT_TRUE(all);
    EXPECT_NE(print(xml, all.get()).find("encoding=\"ISO-8859-1\" standalone=\"yes\"?>"),
              std::string::npos)
        << print(xml, all.get());
    // With every field null the document has no root: getFirstElement answers 0, and addElement
    // then adds a root and answers 1.
    Document none(
        xml->createXMLDocumentAllFields(xml, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(none);
    EXPECT_EQ(xml->getFirstElement(xml, none.get()), 0);
    EXPECT_EQ(xml->addElement(xml, none.get(), "ROOT"), 1);
}

TEST(RoundTrip, NonAsciiTextCrossesBothWays) {
    Interface owner = create();
    BRXXMLIC *xml = owner.get();
    // The characters are carried as UTF-8 in element names, attribute names and values, and text.
    // Reading them back and reprinting must both give identical strings.
    const char *text = "Grüße, Zoë – 東京 € ñ";
    Document doc(xml->createXMLDocument(xml, "Straße", ""));
    ASSERT_TRUE(doc);
    EXPECT_EQ(xml->addElementText(xml, doc.get(), "Städte", text), 1);
    EXPECT_EQ(xml->addAttribute(xml, doc.get(), "größe", "ß"), 1);
    std::string printed = print(xml, doc.get());
    Document again = parsed(xml, printed.c_str());
    EXPECT_EQ(take(xml->getElementText(xml, again.get(), "Städte")), text);
    EXPECT_EQ(take(xml->getAttribute(xml, again.get(), "größe")), "ß");
    EXPECT_EQ(print(xml, again.get()), printed);
}

TEST(RoundTrip, AOneMegabyteDocument) {
    Interface owner = create();
    BRXXMLIC *xml = owner.get();
    std::string text = "<BIG>";
    int count = 0;
    // Items are appended until the text reaches 1u << 20 = 1048576 bytes. count ends as the number
    // of items, and item k has attribute n="k".
    while (text.size() < (1u << 20)) {
        std::string n = std::to_string(++count);
        text.append("<ITEM n=\"")
            .append(n)
            .append("\">")
            .append(40, 'x')
            .append(n)
            .append("</ITEM>");
    }
    text += "</BIG>";
    Document doc = parsed(xml, text.c_str());
    // The count-th ITEM is the last one, and its n attribute equals count.
    EXPECT_EQ(xml->getElementWithOccurrence(xml, doc.get(), "ITEM", count), 1);
    EXPECT_EQ(take(xml->getAttribute(xml, doc.get(), "n")), std::to_string(count));
    std::string printed = print(xml, doc.get());
    EXPECT_GT(printed.size(), 1u << 20);
    // The unformatted print contains the input unchanged, even if something is printed before it.
    EXPECT_NE(printed.find(text), std::string::npos);
}

TEST(HostileInput, DocumentTypesAndEntitiesAreRefusedWithARecord) {
    // Four inputs: an external entity, an external DTD, nested entity definitions and an unclosed
    // element. Each one must be refused.
    const char *texts[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/evil.dtd\"><r/>",
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
        "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
        "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
        "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
        "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
        "<!ENTITY lol9 "
        "\"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]><lolz>&lol9;</lolz>",
        "<unclosed>",
    };
    Runtime rt;
    Interface owner = create(rt.get());
    BRXXMLIC *xml = owner.get();
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // Records are cleared per input, so each input must add exactly one.
        BRX_clearErrors(rt.get());
        // A fresh document per input shows that a refused parse keeps the content it had.
        Document doc = parsed(xml, "<kept/>");
        std::string out = stdoutOf([&] { xml->parse(xml, doc.get(), text); });
        ASSERT_EQ(rt.errorCount(), 1);
        EXPECT_STREQ(rt.error(0).function, "parse");
        EXPECT_STREQ(rt.error(0).code, "CIF2001");
        EXPECT_TRUE(std::regex_match(
            rt.error(0).message,
            std::regex("BRXXMLIC::parse: Java Exception <java\\.lang\\.IllegalArgumentException: "
                       ".+> when calling static method <parse> of class <com/tarvik/zyrel/"
                       "adapters/tuk/kfs/VEXOXMLIJ>")))
            << rt.error(0).message;
        // The error line is written first to stdout even though no debug level is set in this
        // test.
        EXPECT_EQ(out.rfind("error<java.lang.IllegalArgumentException: ", 0), 0u) << out;
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
        EXPECT_NE(print(xml, doc.get()).find("<kept/>"), std::string::npos);
    }
}

// Occurrence 0 makes the Java method throw. The binding turns the exception into exactly one
// record and clears it.
TEST(Errors, AJavaExceptionLeavesOneExactRecordAndTheObjectUsable) {
    Runtime rt;
    Interface owner = create(rt.get());
    BRXXMLIC *xml = owner.get();
    Document doc = parsed(xml, "<A><B/></A>");
    std::string out = stdoutOf([&] {
        DebugLevel debug(3);
        EXPECT_EQ(xml->getElementWithOccurrence(xml, doc.get(), "B", 0), 0);
    });
    ASSERT_EQ(rt.errorCount(), 1);
    const BRXErrorRecord &record = rt.error(0);
    // The record's function field holds "getElement", while its message begins with the
    // getElementWithOccurrence prefix; both are pinned here.
    EXPECT_STREQ(record.function, "getElement");
    EXPECT_STREQ(record.code, "CIF2001");
    EXPECT_STREQ(record.file, "BRXXMLIC.cpp");
    EXPECT_STREQ(record.file2, "BRXXMLIC.cpp");
    // The date is a three-letter month, a day padded with a space, then a four-digit year; the
    // time is hh:mm:ss.
    EXPECT_TRUE(std::regex_match(record.date, std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}")));
    EXPECT_TRUE(std::regex_match(record.time, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    EXPECT_EQ(std::string(record.message)
                  .rfind("BRXXMLIC::getElementWithOccurrence: Java Exception "
                         "<java.lang.IllegalArgumentException: ",
                         0),
              0u)
        << record.message;
    // The message is also printed as the last line of the trace.
    EXPECT_EQ(lines(out).back(), record.message);
    // After the exception the object still works, and a successful call adds no record.
    EXPECT_EQ(xml->getElementWithOccurrence(xml, doc.get(), "B", 1), 1);
    EXPECT_EQ(rt.errorCount(), 1);
}

// A missing element, text, attribute or comment is an answer of 0 or null, not an error.
TEST(Errors, FalseAndNullAnswersLeaveNoRecord) {
    Runtime rt;
    Interface owner = create(rt.get());
    BRXXMLIC *xml = owner.get();
    Document doc = parsed(xml, "<A><B/></A>");
    EXPECT_EQ(xml->getElement(xml, doc.get(), "missing"), 0);
    EXPECT_EQ(xml->getElementText(xml, doc.get(), "missing"), nullptr);
    EXPECT_EQ(xml->getAttribute(xml, doc.get(), "missing"), nullptr);
    EXPECT_EQ(xml->getComment(xml, doc.get()), nullptr);
    EXPECT_EQ(rt.errorCount(), 0);
}

TEST(ElementsValues, AnswersOneValuePerName) {
    Runtime rt;
    Interface owner = create(rt.get());
    BRXXMLIC *xml = owner.get();
    // Names end with NULL. The answer has one slot per name, NULL for a name not found, plus a
    // NULL terminator at index 3.
    const char *names[] = {"B", "missing", "C", nullptr};
    char **values = xml->getElementsValues(xml, names, "<A><B>bee</B><C>sea</C></A>");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(take(values[0]), "bee");
    EXPECT_EQ(values[1], nullptr);
    EXPECT_EQ(take(values[2]), "sea");
    EXPECT_EQ(values[3], nullptr);
    std::free(values);
    // An empty or null name list answers null without a record. Text with a DOCTYPE answers null
    // with one getElementsValues record.
    const char *none[] = {nullptr};
    EXPECT_EQ(xml->getElementsValues(xml, none, "<A/>"), nullptr);
    EXPECT_EQ(xml->getElementsValues(xml, nullptr, "<A/>"), nullptr);
    EXPECT_EQ(rt.errorCount(), 0);
    EXPECT_EQ(xml->getElementsValues(xml, names, "<!DOCTYPE A><A/>"), nullptr);
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_STREQ(rt.error(0).function, "getElementsValues");
}

TEST(NullArguments, EveryOperationRefusesThemWithoutCallingJava) {
    Runtime rt;
    Interface owner = create(rt.get());
    BRXXMLIC *xml = owner.get();
    Document doc = parsed(xml, "<A/>");
    BRXCSRC d = doc.get();
    // A handle whose record is null is refused like a null document.
    BRXCSRCHandle empty{nullptr};
    // The count for a null runtime is checked at the end to be unchanged, so no record went
    // anywhere else either.
    int before = BRX_errorCount(nullptr);
    std::string out = stdoutOf([&] {
        DebugLevel debug(3);
        EXPECT_EQ(xml->addAttribute(xml, d, "a", nullptr), 0);
        EXPECT_EQ(xml->addAttribute(xml, d, nullptr, "v"), 0);
        EXPECT_EQ(xml->addAttribute(nullptr, d, "a", "v"), 0);
        EXPECT_EQ(xml->addComment(xml, nullptr, "c"), 0);
        EXPECT_EQ(xml->addComment(xml, &empty, "c"), 0);
        EXPECT_EQ(xml->addElement(xml, d, nullptr), 0);
        EXPECT_EQ(xml->getElement(xml, d, nullptr), 0);
        EXPECT_EQ(xml->getElementWithOccurrence(xml, d, nullptr, 1), 0);
        EXPECT_EQ(xml->getElementKeyNameOccurrence(xml, d, "k", nullptr, 1), 0);
        EXPECT_EQ(xml->getFirstElement(xml, nullptr), 0);
        EXPECT_EQ(xml->removeNode(nullptr, d), 0);
        EXPECT_EQ(xml->setTextWithKey(xml, d, nullptr, "t"), 0);
        EXPECT_EQ(xml->getText(xml, nullptr), nullptr);
        EXPECT_EQ(xml->getCommentWithOccurrence(nullptr, d, 1), nullptr);
        EXPECT_EQ(xml->getPIBeforeWithOccurrence(xml, d, nullptr, 1), nullptr);
        EXPECT_EQ(xml->getAttributeWithKey(xml, d, "k", nullptr), nullptr);
        EXPECT_EQ(xml->printWithFormat(xml, nullptr, 2, 80), nullptr);
        EXPECT_EQ(xml->printWithoutFormat(nullptr, d), nullptr);
        EXPECT_EQ(xml->createXMLDocument(xml, "R", nullptr), nullptr);
        EXPECT_EQ(xml->createXMLDocument(nullptr, "R", ""), nullptr);
        EXPECT_EQ(xml->createXMLDocumentWithIDs(xml, "R", "", nullptr), nullptr);
        EXPECT_EQ(xml->createXMLDocumentAllFields(nullptr, "R", "", "", "", "", ""), nullptr);
        EXPECT_EQ(xml->createXMLDocumentNoDoc(nullptr), nullptr);
        xml->parse(xml, d, nullptr);
        xml->parse(xml, nullptr, "<B/>");
        xml->parseNoDeclObtained(nullptr, d, "<B/>");
        EXPECT_EQ(xml->getElementsValues(xml, nullptr, nullptr), nullptr);
        EXPECT_EQ(xml->getElementsValues(nullptr, nullptr, "<A/>"), nullptr);
    });
    // Only entering lines: no Java call, no record.
    for (const std::string &line : lines(out)) {
        EXPECT_TRUE(std::regex_match(line, std::regex("BRXXMLIC::[A-Za-z]+: entering \\.\\.\\.")))
            << line;
    }
    // The lambda makes 28 calls, from 582 to 609, and each writes only its entering line.
    EXPECT_EQ(lines(out).size(), 28u);
    EXPECT_EQ(rt.errorCount(), 0);
    EXPECT_EQ(BRX_errorCount(nullptr), before);
    // None of the refused calls changed the document.
    EXPECT_NE(print(xml, d).find("<A/>"), std::string::npos);
}

TEST(Tracing, NothingIsWrittenBelowLevel3ExceptTheParsedText) {
    // At levels 1 and 2 only parse writes, giving the text and its length: "<A>x</A>" is 8
    // characters. At -1 and 0 nothing is written.
    for (int level : {-1, 0, 1, 2}) {
        DebugLevel debug(level);
        std::string out = stdoutOf([] {
            Interface xml = create();
            Document doc(xml->createXMLDocumentNoDoc(xml.get()));
            xml->parse(xml.get(), doc.get(), "<A>x</A>");
            xml->parseNoDeclObtained(xml.get(), doc.get(), "<A>y</A>");
            take(xml->getText(xml.get(), doc.get()));
            xml->getFirstElement(xml.get(), doc.get());
        });
        std::string parsedLines = "xml<<A>x</A>>\nxml<8>\nxml<<A>y</A>>\nxml<8>\n";
        EXPECT_EQ(out, level >= 1 ? parsedLines : "") << "level " << level;
    }
}

TEST(Tracing, EachKindWritesEnteringReturnAndLeavingLines) {
    Interface owner = create();
    BRXXMLIC *xml = owner.get();
    Document doc = parsed(xml, "<A>x</A>");
    // The Java method can differ from the operation's name: getTextWithOccurrence calls getText,
    // and printWithDefaultFormat calls printWithFormat.
    auto expected = [&](const char *operation, const char *javaMethod) {
        std::string op = std::string("BRXXMLIC::") + operation;
        std::string line = op + ": return from calling static Java method <" + javaMethod +
                           "> of class <" + kClass + ">";
        return op + ": entering ...\n" + line + "\n" + op + ": leaving ...\n";
    };
    DebugLevel debug(3);
    EXPECT_EQ(stdoutOf([&] { xml->getFirstElement(xml, doc.get()); }),
              expected("getFirstElement", "getFirstElement"));
    EXPECT_EQ(stdoutOf([&] { take(xml->getTextWithOccurrence(xml, doc.get(), 1)); }),
              expected("getTextWithOccurrence", "getText"));
    EXPECT_EQ(stdoutOf([&] { take(xml->printWithDefaultFormat(xml, doc.get())); }),
              expected("printWithDefaultFormat", "printWithFormat"));
    EXPECT_EQ(stdoutOf([&] { BRXCSRC_delete(xml->createXMLDocumentWithIDs(xml, "R", "", "")); }),
              expected("createXMLDocumentWithIDs", "createXMLDocument"));
    std::string parseLines = expected("parseNoDeclObtained", "parseNoDeclObtained");
    // Parse writes its text and length after the entering line: "<B/>" gives 4.
    parseLines.insert(parseLines.find('\n') + 1, "xml<<B/>>\nxml<4>\n");
    EXPECT_EQ(stdoutOf([&] { xml->parseNoDeclObtained(xml, doc.get(), "<B/>"); }), parseLines);
    // A null answer still leaves.
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(xml->getComment(xml, doc.get()), nullptr); }),
              expected("getComment", "getComment"));
    const char *names[] = {"B", nullptr};
    // takeValues with count 1 checks the terminator and frees the array.
    EXPECT_EQ(stdoutOf([&] { takeValues(xml->getElementsValues(xml, names, "<B>b</B>"), 1); }),
              expected("getElementsValues", "getElementsValues"));
}

// The document is held by a global reference, so it outlives the object that made it and another
// object can work on it.
TEST(Documents, HandlesOutliveTheObjectThatMadeThem) {
    Interface maker = create();
    Document doc(maker->createXMLDocument(maker.get(), "KEPT", ""));
    ASSERT_TRUE(doc);
    ASSERT_NE(doc->record->document, nullptr);
    EXPECT_EQ(jvmtest::env()->GetObjectRefType(doc->record->document), JNIGlobalRefType);
    maker.reset();
    Interface other = create();
    EXPECT_EQ(other->addElementText(other.get(), doc.get(), "CHILD", "still here"), 1);
    EXPECT_EQ(take(other->getElementText(other.get(), doc.get(), "CHILD")), "still here");
}

// Results are the caller's own C strings freed with free. A later setText and deleting the
// document leave them unchanged.
TEST(Documents, ResultsStayValidAfterTheDocumentIsGone) {
    Interface xml = create();
    Document doc = parsed(xml.get(), "<A>text</A>");
    char *printed = xml->printWithoutFormat(xml.get(), doc.get());
    char *text = xml->getText(xml.get(), doc.get());
    xml->setText(xml.get(), doc.get(), "changed");
    doc.reset();
    EXPECT_NE(std::strstr(printed, "<A>text</A>"), nullptr);
    EXPECT_STREQ(text, "text");
    std::free(printed);
    std::free(text);
}

// Many operations on a thread that never returns to Java: any local reference left behind
// would pile up and -Xcheck:jni would report it.
TEST(References, ALongLoopOnANativeThreadKeepsNoLocalReferences) {
    // A separate thread that never returns to Java shows any leftover local reference as growth
    // that -Xcheck:jni reports.
    std::thread worker([] {
        Interface owner = create();
        ASSERT_TRUE(owner);
        BRXXMLIC *xml = owner.get();
        Document doc(xml->createXMLDocument(xml, "LOOP", ""));
        const char *names[] = {"X", "Y", nullptr};
        // 20000 iterations cycle through eight operations. Case 4 throws each time, giving 125
        // records per 1000 iterations, and the clear at every multiple of 1000 keeps the record
        // list small.
        for (int i = 0; i < 20000; ++i) {
            switch (i % 8) {
            case 0: xml->addElementText(xml, doc.get(), "X", "x"); break;
            case 1: take(xml->getElementText(xml, doc.get(), "X")); break;
            case 2: xml->getFirstElement(xml, doc.get()); break;
            case 3: take(xml->getAttribute(xml, doc.get(), "none")); break;
            case 4: xml->getElementWithOccurrence(xml, doc.get(), "X", 0); break;  // throws
            case 5:
                takeValues(xml->getElementsValues(xml, names, "<A><X>1</X><Y>2</Y></A>"), 2);
                break;
            case 6: BRXCSRC_delete(xml->createXMLDocumentNoDoc(xml)); break;
            case 7:
                // Since 800 is a multiple of 8, this prints at i = 7, 807 and so on: 25 formatted
                // prints in all.
                if (i % 800 == 7) take(xml->printWithFormat(xml, doc.get(), 2, 80));
                break;
            }
            if (i % 1000 == 0) BRX_clearErrors(xml->fmrt);
        }
    });
    worker.join();
}
