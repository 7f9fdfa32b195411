// Texts through the OAG binding against the real classes: standard UTF-8 in and out, byte for
// byte, and anything that is not UTF-8 refused before Java sees it.
#include "ogbd_test_support.h"
#include "text_cases.h"

using namespace ogbdtest;
using bindingtest::caseName;
using bindingtest::InvalidCase;
using bindingtest::TextCase;

namespace {

// Each test gets its own runtime, a binding handle created on it, and a document built from
// kEmptyBod. Members initialise in declaration order, so rt must stay first because bod and doc
// both take rt.get().
class BodTextTest {
protected:
    Runtime rt;
    Bod bod = create(rt.get());
    Document doc{kEmptyBod, rt.get()};

    // A quantity on the PO header whose unit of measure is uom.
    int addQuantity(const char *uom) {
        // The value "2" is valid in every case, so only uom varies and only uom can cause a
        // refusal.
        BRXOGQuantity *quantity = bod->createQUANTITYFromValue("ORDERED", "2", uom);
        EXPECT_TRUE(doc.moveTo("POHEADER"));
        const int result = bod->addQUANTITY(bod.get(), doc.get(), quantity, 0);
        // The record is freed whatever addQUANTITY returned, so the helper leaks nothing on
        // success (1) or on refusal (-1).
        bod->deleteQUANTITY(quantity);
        return result;
    }
};

class BodText : public BodTextTest, public testing::TestWithParam<TextCase> {};

TEST_P(BodText, ASegmentFieldComesBackByteExact) {
    ASSERT_EQ(addQuantity(GetParam().text), 1);
    // The record read back from the document is freshly allocated, and the test frees it with
    // deleteQUANTITY.
    BRXOGQuantity *back = bod->getQUANTITY(bod.get(), doc.get());
    ASSERT_NE(back, nullptr);
    // EXPECT_STREQ compares byte for byte, so any re-encoding on the way to Java and back fails
    // here.
    EXPECT_STREQ(back->uom, GetParam().text);
    bod->deleteQUANTITY(back);
    EXPECT_EQ(rt.errorCount(), 0);
}

TEST_P(BodText, ALogicalIdIsSetAndReadBackByteExact) {
    // setLogicalId returns the changed document text, and take frees it. That text is then passed
    // to getLogicalId, so the id makes a full round trip.
    std::optional<std::string> changed =
        take(bod->setLogicalId(bod.get(), kEmptyBod, GetParam().text));
    ASSERT_TRUE(changed);
    EXPECT_EQ(take(bod->getLogicalId(bod.get(), changed->c_str())), GetParam().text);
    EXPECT_EQ(rt.errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, BodText, testing::ValuesIn(bindingtest::kTexts),
                         caseName<TextCase>);

// The input is given in the kModifiedEmoji form and read back as kStandardEmoji, so the binding
// rewrites this form instead of refusing it.
TEST(BodTexts, TheSixByteFormOfOlderCallersIsStillAccepted) {
    Runtime rt;
    Bod bod = create(rt.get());
    std::optional<std::string> changed =
        take(bod->setLogicalId(bod.get(), kEmptyBod, bindingtest::kModifiedEmoji));
    ASSERT_TRUE(changed);
    EXPECT_EQ(take(bod->getLogicalId(bod.get(), changed->c_str())), bindingtest::kStandardEmoji);
}

class BodInvalidText : public BodTextTest, public testing::TestWithParam<InvalidCase> {
protected:
    // Exactly one error must be recorded. Its message is "BRXOGBDC::" plus the operation plus the
    // refusal text that bindingtest::refusal builds from the case's offset and the place, and the
    // error must also name the operation and the code.
    void expectOneRefusal(const std::string &operation, const std::string &place) {
        ASSERT_EQ(rt.errorCount(), 1);
        EXPECT_EQ(rt.message(0),
                  "BRXOGBDC::" + operation + bindingtest::refusal(GetParam().offset, place));
        EXPECT_EQ(rt.error(0).function, operation);
        EXPECT_STREQ(rt.error(0).code, "CIF2001");
    }
};

TEST_P(BodInvalidText, ASegmentFieldIsRefusedAndTheDocumentUnchanged) {
    // The document text is taken first, so the last check can show that the refusal changed
    // nothing.
    const std::string before = doc.text();
    EXPECT_EQ(addQuantity(GetParam().text), -1);
    expectOneRefusal("addQUANTITY", "parameter 3, field uom");
    EXPECT_EQ(doc.text(), before);
}

TEST_P(BodInvalidText, AFieldOfAControlAreaPartIsRefusedAndTheDocumentUnchanged) {
    // Only the sender's component gets the invalid text and every other field is valid, so the
    // refusal has to name sender->component.
    BRXOGBSR *bsr = bod->createBSR("SYNC", "ITEM", "001");
    BRXOGSender *sender =
        bod->createSENDER("PLM.01", GetParam().text, "T", "R-9", "1", "ENG", "UTF-8", nullptr);
    BRXOGDatetime *dt =
        bod->createDATETIME("CREATION", "2026", "12", "15", "05", "00", nullptr, nullptr, "+0000");
    BRXOGCntrolarea *area = bod->createCNTROLAREA(bsr, sender, dt);
    const std::string before = doc.text();
    EXPECT_EQ(bod->setCNTROLAREA(bod.get(), doc.get(), area, 0), -1);
    expectOneRefusal("setCNTROLAREA", "parameter 3, field sender->component");
    EXPECT_EQ(doc.text(), before);
    // The area is deleted separately from the three records it was built from, and the caller
    // frees those records afterwards.
    bod->deleteCNTROLAREA(area);
    bod->deleteBSR(bsr);
    bod->deleteSENDER(sender);
    bod->deleteDATETIME(dt);
}

TEST_P(BodInvalidText, AStringArgumentIsRefused) {
    // On refusal setLogicalId returns null, so there is no changed document to compare.
    EXPECT_EQ(bod->setLogicalId(bod.get(), kEmptyBod, GetParam().text), nullptr);
    expectOneRefusal("setLogicalId", "parameter 3");
}

INSTANTIATE_TEST_SUITE_P(Texts, BodInvalidText, testing::ValuesIn(bindingtest::kInvalidTexts),
                         caseName<InvalidCase>);

}  // namespace
