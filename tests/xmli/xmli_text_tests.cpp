// Texts through the XML binding against the real classes: standard UTF-8 in and out, byte for
// byte, and anything that is not UTF-8 refused before Java sees it.
#include "text_cases.h"
#include "xmli_test_support.h"

using namespace xmlitest;
using bindingtest::caseName;
using bindingtest::InvalidCase;
using bindingtest::TextCase;

namespace {

// The document is rendered unformatted; a null result turns into "<null>", so a failed print shows
// up as a mismatch in the assertion output rather than an empty optional.
std::string print(BRXXMLIC *xml, BRXCSRC doc) {
    return take(xml->printWithoutFormat(xml, doc)).value_or("<null>");
}

// Each parameter gets a fresh document with the root "doc". Members are initialised in declaration
// order, so xml is created before doc is made from it.
class XmlText : public testing::TestWithParam<TextCase> {
protected:
    Runtime rt;
    Interface xml = create(rt.get());
    Document doc{xml->createXMLDocument(xml.get(), "doc", "")};
};

// The text is stored as the element "n" and read back through getElementText; it must equal the
// input byte for byte, with no error recorded.
TEST_P(XmlText, AnElementTextComesBackByteExact) {
    const char *text = GetParam().text;
    ASSERT_EQ(xml->addElementText(xml.get(), doc.get(), "n", text), 1);
    EXPECT_EQ(take(xml->getElementText(xml.get(), doc.get(), "n")), text);
    EXPECT_EQ(rt.errorCount(), 0);
}

// The same text goes into an element and an attribute. After printing, it is parsed into a second
// document, read back from both places and printed again.
TEST_P(XmlText, ADocumentRoundTripKeepsEveryByte) {
    const char *text = GetParam().text;
    ASSERT_EQ(xml->addElement(xml.get(), doc.get(), "line"), 1);
    ASSERT_EQ(xml->addElementText(xml.get(), doc.get(), "n", text), 1);
    ASSERT_EQ(xml->addAttribute(xml.get(), doc.get(), "a", text), 1);
    const std::string printed = print(xml.get(), doc.get());
    // The text must appear literally between the tags, so this find only succeeds if the printer
    // leaves the case's bytes as they are.
    EXPECT_NE(printed.find(std::string("<n>") + text + "</n>"), std::string::npos) << printed;

    // This document starts without a root; parse gives it the content of the printed text.
    Document again(xml->createXMLDocumentNoDoc(xml.get()));
    xml->parse(xml.get(), again.get(), printed.c_str());
    ASSERT_EQ(xml->getElement(xml.get(), again.get(), "line"), 1);
    EXPECT_EQ(take(xml->getElementText(xml.get(), again.get(), "n")), text);
    EXPECT_EQ(take(xml->getAttribute(xml.get(), again.get(), "a")), text);
    // Printing the parsed copy must reproduce the first print exactly, so a print/parse round trip
    // is stable.
    EXPECT_EQ(print(xml.get(), again.get()), printed);
    EXPECT_EQ(rt.errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlText, testing::ValuesIn(bindingtest::kTexts),
                         caseName<TextCase>);

// The emoji is four bytes in UTF-8. The "z" after it must also reach the printed document, so
// conversion must go on past the character.
TEST(XmlTexts, AnEmojiAndTheTextAfterItReachTheDocument) {
    Runtime rt;
    Interface xml = create(rt.get());
    Document doc(xml->createXMLDocument(xml.get(), "doc", ""));
    ASSERT_EQ(xml->addElementText(xml.get(), doc.get(), "n", "a😀z"), 1);
    EXPECT_NE(print(xml.get(), doc.get()).find("<n>a😀z</n>"), std::string::npos);
}

// Input in the six-byte form is accepted and comes back in the standard form, with no error
// recorded.
TEST(XmlTexts, TheSixByteFormOfOlderCallersIsStillAccepted) {
    Runtime rt;
    Interface xml = create(rt.get());
    Document doc(xml->createXMLDocument(xml.get(), "doc", ""));
    ASSERT_EQ(xml->addElementText(xml.get(), doc.get(), "n", bindingtest::kModifiedEmoji), 1);
    EXPECT_EQ(take(xml->getElementText(xml.get(), doc.get(), "n")), bindingtest::kStandardEmoji);
    EXPECT_EQ(rt.errorCount(), 0);
}

class XmlInvalidText : public testing::TestWithParam<InvalidCase> {
protected:
    Runtime rt;
    Interface xml = create(rt.get());
    Document doc{xml->createXMLDocument(xml.get(), "doc", "")};
};

// A kept element is added first so that the snapshot has content. The refused call returns 0 and
// records exactly one error, naming the operation, the offending argument (the text, fourth
// counting the object) and the offset from the case. The printed document must be unchanged
// afterwards.
TEST_P(XmlInvalidText, IsRefusedWithOneRecordAndTheDocumentUnchanged) {
    ASSERT_EQ(xml->addElementText(xml.get(), doc.get(), "kept", "text"), 1);
    const std::string before = print(xml.get(), doc.get());
    EXPECT_EQ(xml->addElementText(xml.get(), doc.get(), "n", GetParam().text), 0);
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_EQ(rt.message(0),
              "BRXXMLIC::addElementText" + bindingtest::refusal(GetParam().offset, "parameter 4"));
    EXPECT_STREQ(rt.error(0).function, "addElementText");
    EXPECT_STREQ(rt.error(0).code, "CIF2001");
    EXPECT_EQ(print(xml.get(), doc.get()), before);
}

// The names list ends with nullptr. The bad name sits at index 1, so the record names parameter 2,
// element 1. The call answers nullptr instead of a list.
TEST_P(XmlInvalidText, IsRefusedInAListOfNames) {
    const char *names[] = {"a", GetParam().text, nullptr};
    EXPECT_EQ(xml->getElementsValues(xml.get(), names, "<x><a>1</a></x>"), nullptr);
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_EQ(rt.message(0), "BRXXMLIC::getElementsValues" +
                                 bindingtest::refusal(GetParam().offset, "parameter 2, element 1"));
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlInvalidText, testing::ValuesIn(bindingtest::kInvalidTexts),
                         caseName<InvalidCase>);

}  // namespace
