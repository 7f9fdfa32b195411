// Failures of the OAG binding, with scripted kit classes (see java/scripted): getters, constructors
// and queries that throw, and classes that lack a class, constructor or static method.
#include "ogbd_test_support.h"

using namespace ogbdtest;

namespace {

// The package in slash form, which FindClass takes. path() appends a simple name, and the result
// is used both to find classes and to build the expected error messages.
constexpr const char *kPackage = "com/tarvik/zyrel/adapters/tuk/kfs/";

std::string path(const char *simpleName) { return std::string(kPackage) + simpleName; }

// A document handle holding a new scripted document.
class ScriptedDocument {
public:
    // Makes a handle with no runtime, then stores in its record a global reference to a new
    // scripted VEXOCSRJ object. A local reference would die with the frame when the constructor
    // returns.
    ScriptedDocument() : handle_(BRXCSRC_create(nullptr)) {
        JNIEnv *env = jvmtest::env();
        jvmtest::LocalFrame frame;
        jclass cls = env->FindClass(path("VEXOCSRJ").c_str());
        jobject doc = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
        handle_->record->document = env->NewGlobalRef(doc);
    }
    ~ScriptedDocument() { BRXCSRC_delete(handle_); }
    BRXCSRC get() const { return handle_; }

private:
    BRXCSRC handle_;
};

// Members are built in order: rt first, since bod is created on it, then doc, then frame. They are
// destroyed in reverse, so frame goes first.
class Failures : public testing::Test {
protected:
    Runtime rt;
    Bod bod = create(rt.get());
    ScriptedDocument doc;
    jvmtest::LocalFrame frame;

    // create can give null; stopping here keeps every test from calling through a null bod.
    void SetUp() override { ASSERT_TRUE(bod); }

    // The one error record the test expects: its message starts with start and contains tail.
    void expectOneRecord(const std::string &start, const std::string &tail, const char *function) {
        // rfind(start + " <", 0) == 0 is a prefix test, because the text inside the angle brackets
        // varies. The tail must follow some "> ".
        ASSERT_EQ(rt.errorCount(), 1);
        const std::string message = rt.message(0);
        EXPECT_EQ(message.rfind(start + " <", 0), 0u) << message;
        EXPECT_NE(message.find("> " + tail), std::string::npos) << message;
        EXPECT_STREQ(rt.error(0).function, function);
        EXPECT_STREQ(rt.error(0).code, "CIF2001");
    }
};

// These three add nothing to Failures. They only group the tests under their own names.
class Scripted : public Failures {};
class MissingParts : public Failures {};
class NoBsrConstructor : public Failures {};

// The BSR lives on the stack, and sender and datetime are deleted right after createCNTROLAREA,
// yet the returned area is used afterwards. Only language and the datetime qualifier vary, so
// tests can pass values such as "THROW" or "REFUSE" that the scripted classes react to.
BRXOGCntrolarea *controlArea(BRXOGBDC *b, const char *language, const char *datetimeQualifier) {
    BRXOGBSR bsr{const_cast<char *>("SYNC"), const_cast<char *>("ITEM"), const_cast<char *>("001")};
    BRXOGSender *sender = b->createSENDER("L", "C", "T", "R", "1", language, "UTF-8", "A");
    BRXOGDatetime *dt =
        b->createDATETIME(datetimeQualifier, "2026", "12", "15", "06", "30", nullptr, nullptr, "Z");
    BRXOGCntrolarea *area = b->createCNTROLAREA(&bsr, sender, dt);
    b->deleteSENDER(sender);
    b->deleteDATETIME(dt);
    return area;
}

// ---- Scripted classes that throw -----------------------------------------------------------

TEST_F(Scripted, AThrowingGetterLeavesItsFieldNullAndOneRecord) {
    // Sign "THROW" lets the add succeed but makes getSign throw on read-back. The record comes
    // back with only sign null and exactly one error naming getSign. getChildTEMPRATURE behaves
    // the same after the errors are cleared.
    BRXOGTemprature *sent = bod->createTEMPRATURE("STORAGE", "C", "185", "1", "THROW");
    ASSERT_EQ(bod->addTEMPRATURE(bod.get(), doc.get(), sent, 0), 1);
    BRXOGTemprature *back = bod->getTEMPRATURE(bod.get(), doc.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sign, nullptr);
    EXPECT_STREQ(back->qualifier, "STORAGE");
    EXPECT_STREQ(back->type, "C");
    EXPECT_STREQ(back->value, "185");
    EXPECT_STREQ(back->numOfDec, "1");
    expectOneRecord("BRXOGBDC::getTEMPRATURE Java Exception",
                    "when calling method <getSign> of class <" + path("VEXOOGSegTemprature") + ">",
                    "getTEMPRATURE");
    bod->deleteTEMPRATURE(back);
    BRX_clearErrors(rt.get());
    back = bod->getChildTEMPRATURE(bod.get(), doc.get(), "STORAGE", nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sign, nullptr);
    expectOneRecord("BRXOGBDC::getChildTEMPRATURE Java Exception",
                    "when calling method <getSign> of class <" + path("VEXOOGSegTemprature") + ">",
                    "getChildTEMPRATURE");
    bod->deleteTEMPRATURE(back);
    bod->deleteTEMPRATURE(sent);
}

TEST_F(Scripted, AThrowingPartGetterOfTheControlAreaLeavesOnlyThatFieldNull) {
    // Language "THROW" still lets the add succeed and print its one line. The read-back keeps
    // every part except sender->language.
    BRXOGCntrolarea *area = controlArea(bod.get(), "THROW", "CREATION");
    ASSERT_EQ(stdoutOf([&] { EXPECT_EQ(bod->addCNTROLAREA(bod.get(), doc.get(), area, 2), 1); }),
              "BRXOGBDC::addCNTROLAREA:1<1>\n");
    BRXOGCntrolarea *back = bod->getCNTROLAREA(bod.get(), doc.get());
    ASSERT_TRUE(back && back->bsr && back->sender && back->datetime);
    EXPECT_EQ(back->sender->language, nullptr);
    EXPECT_STREQ(back->sender->logicalId, "L");
    EXPECT_STREQ(back->sender->authId, "A");
    EXPECT_STREQ(back->bsr->revision, "001");
    EXPECT_STREQ(back->datetime->timezone, "Z");
    expectOneRecord("BRXOGBDC::getCNTROLAREA Java Exception",
                    "when calling method <getLanguage> of class <" + path("VEXOOGSegSender") + ">",
                    "getCNTROLAREA");
    bod->deleteCNTROLAREA(back);
    bod->deleteCNTROLAREA(area);
}

TEST_F(Scripted, AConstructorThatThrowsIsRecordedAsInstantiation) {
    // Qualifier "REFUSE" makes the scripted constructor throw, so the add returns -1 and the error
    // record speaks of instantiating the object.
    BRXOGAmount *amount = bod->createAMOUNT("REFUSE", "T", "1", "0", "+", "USD", "D");
    EXPECT_EQ(bod->addAMOUNT(bod.get(), doc.get(), amount, 1), -1);
    expectOneRecord("BRXOGBDC::addAMOUNT: Java Exception",
                    "when instantiating object for class <" + path("VEXOOGSegAmount") + ">",
                    "addAMOUNT");
    bod->deleteAMOUNT(amount);
}

// The expected message prefix reads "asetBSR" while the function field reads "setBSR"; both are
// checked exactly as they are.
TEST_F(Scripted, SetBsrBlamesAFailedInstantiationOnItsOwnName) {
    BRXOGBSR *bsr = bod->createBSR("REFUSE", "ITEM", "001");
    EXPECT_EQ(bod->setBSR(bod.get(), doc.get(), bsr, 0), -1);
    expectOneRecord("BRXOGBDC::asetBSR: Java Exception",
                    "when instantiating object for class <" + path("VEXOOGSegBSR") + ">", "setBSR");
    bod->deleteBSR(bsr);
}

TEST_F(Scripted, AControlAreaPartThatCannotBeBuiltStopsTheAdd) {
    // A datetime qualifier of "REFUSE" stops the whole add with -1. Unlike a successful add, it
    // prints nothing to stdout.
    BRXOGCntrolarea *area = controlArea(bod.get(), "ENG", "REFUSE");
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(bod->addCNTROLAREA(bod.get(), doc.get(), area, 0), -1); }),
              "");
    expectOneRecord("BRXOGBDC::addCNTROLAREA: Java Exception",
                    "when instantiating object for class <" + path("VEXOOGSegDatetime") + ">",
                    "addCNTROLAREA");
    bod->deleteCNTROLAREA(area);
}

TEST_F(Scripted, CurrentTimeWithAThrowingGetter) {
    // With "HOURLESS", hour stays null while the other fields come from the scripted object, for
    // example minute "30" and timezone "+0000".
    BRXOGDatetime *now = bod->BRXDTTMC_createCurrent(bod.get(), "HOURLESS");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->hour, nullptr);
    EXPECT_STREQ(now->qualifier, "HOURLESS");
    EXPECT_STREQ(now->minute, "30");
    EXPECT_STREQ(now->timezone, "+0000");
    expectOneRecord("BRXOGBDC::BRXDTTMC_createCurrent Java Exception",
                    "when calling method <getHour> of class <" + path("VEXOOGSegDatetime") + ">",
                    "BRXDTTMC_createCurrent");
    bod->deleteDATETIME(now);
}

TEST_F(Scripted, CurrentTimeFailures) {
    // "REFUSE_TIME" makes the static call throw, and "REFUSE" makes the datetime construction
    // throw. Both give null and exactly one record, with different wording.
    EXPECT_EQ(bod->BRXDTTMC_createCurrent(bod.get(), "REFUSE_TIME"), nullptr);
    expectOneRecord(
        "BRXOGBDC::BRXDTTMC_createCurrent: Java Exception",
        "when calling static method <BRXDTTMC_createCurrent> of class <" + path("VEXOOGBDJ") + ">",
        "BRXDTTMC_createCurrent");
    BRX_clearErrors(rt.get());
    EXPECT_EQ(bod->BRXDTTMC_createCurrent(bod.get(), "REFUSE"), nullptr);
    expectOneRecord("BRXOGBDC::BRXDTTMC_createCurrent: Java Exception",
                    "when instantiating object for class <" + path("VEXOOGSegDatetime") + ">",
                    "BRXDTTMC_createCurrent");
}

TEST_F(Scripted, DateTimeFromTextAndFormatted) {
    // The timezone comes from the argument. Formatting with "-" gives "2026-12" from the scripted
    // class. A timezone of "REFUSE" makes the static create_Datetime throw, a name that differs
    // from the C function's.
    BRXOGDatetime *dt = bod->BRXDTTMC_createDatetime(bod.get(), "SHIP", "+0100", "");
    ASSERT_TRUE(dt);
    EXPECT_STREQ(dt->timezone, "+0100");
    EXPECT_EQ(take(bod->getFormattedDate(bod.get(), dt, "-")), "2026-12");
    bod->deleteDATETIME(dt);
    EXPECT_EQ(bod->BRXDTTMC_createDatetime(bod.get(), "SHIP", "REFUSE", ""), nullptr);
    expectOneRecord(
        "BRXOGBDC::BRXDTTMC_createDatetime: Java Exception",
        "when calling static method <create_Datetime> of class <" + path("VEXOOGBDJ") + ">",
        "BRXDTTMC_createDatetime");
}

TEST_F(Scripted, QueriesThatThrowAndThatAnswerNull) {
    // A null answer from getGUID is not an error, so no record is made. A thrown isOAGBOD gives 0
    // plus one record. setLogicalId returns the scripted result text.
    EXPECT_EQ(bod->getGUID(bod.get(), "<BOD/>"), nullptr);
    EXPECT_EQ(rt.errorCount(), 0);
    EXPECT_EQ(bod->isOAGBOD(bod.get(), "THROW"), 0);
    expectOneRecord("BRXOGBDC::isOAGBOD: Java Exception",
                    "when calling static method <isOAGBOD> of class <" + path("VEXOOGBDJ") + ">",
                    "isOAGBOD");
    EXPECT_EQ(take(bod->setLogicalId(bod.get(), "<BOD/>", "X")), "<BOD/>X");
}

// ---- Classes lacking a part -------------------------------------------------------------------

TEST_F(MissingParts, AMissingQuantityClassIsBlamedOnItsOldName) {
    // When the class cannot be found, both add and set return -1. The prefix names "BRXOGQuantity"
    // while the function field follows the operation.
    BRXOGQuantity *quantity = bod->createQUANTITYFromValue("ORDERED", "1", "EACH");
    EXPECT_EQ(bod->addQUANTITY(bod.get(), doc.get(), quantity, 0), -1);
    expectOneRecord("BRXOGQuantity: Java Exception",
                    "when getting class <" + path("VEXOOGSegQuantity") + ">", "addQUANTITY");
    BRX_clearErrors(rt.get());
    EXPECT_EQ(bod->setQUANTITY(bod.get(), doc.get(), quantity, 1), -1);
    expectOneRecord("BRXOGQuantity: Java Exception",
                    "when getting class <" + path("VEXOOGSegQuantity") + ">", "setQUANTITY");
    bod->deleteQUANTITY(quantity);
}

// Every path through the missing constructor is recorded under initVEXOOGSegDateTime, with a
// "DateTime" prefix and the class spelled "Datetime". getFormattedDate also needs the constructor
// and gives null. The createDatetime lookup message has no angle brackets around the method name.
TEST_F(MissingParts, AMissingDatetimeConstructor) {
    const std::string missing =
        "when getting method ID <init> for class <" + path("VEXOOGSegDatetime") + ">";
    BRXOGDatetime *dt =
        bod->createDATETIME("SHIP", "2026", "12", "15", "06", "30", nullptr, nullptr, "Z");
    EXPECT_EQ(bod->addDATETIME(bod.get(), doc.get(), dt, 0), -1);
    expectOneRecord("VEXOOGSegDateTime: Java Exception", missing, "initVEXOOGSegDateTime");
    BRX_clearErrors(rt.get());
    EXPECT_EQ(bod->getFormattedDate(bod.get(), dt, "yyyy"), nullptr);
    expectOneRecord("VEXOOGSegDateTime: Java Exception", missing, "initVEXOOGSegDateTime");
    BRX_clearErrors(rt.get());
    EXPECT_EQ(bod->BRXDTTMC_createDatetime(bod.get(), "SHIP", "2026-12-15", ""), nullptr);
    expectOneRecord(
        "VEXOOGSegDateTime: Java Exception",
        "when getting method ID createDatetime for class <" + path("VEXOOGSegDatetime") + ">",
        "initVEXOOGSegDateTime");
    bod->deleteDATETIME(dt);
}

// Inside the control area, the same missing constructor stops the add before anything is printed,
// and is recorded under addCNTROLAREA. The set's prefix reads "asetCNTROLAREA".
TEST_F(MissingParts, AMissingDatetimeConstructorInTheControlArea) {
    BRXOGCntrolarea *area = controlArea(bod.get(), "ENG", "CREATION");
    const std::string missing =
        "when getting method ID <init> for class <" + path("VEXOOGSegDatetime") + ">";
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(bod->addCNTROLAREA(bod.get(), doc.get(), area, 0), -1); }),
              "");
    expectOneRecord("BRXOGBDC::addCNTROLAREA: Java Exception", missing, "addCNTROLAREA");
    BRX_clearErrors(rt.get());
    EXPECT_EQ(bod->setCNTROLAREA(bod.get(), doc.get(), area, 0), -1);
    expectOneRecord("BRXOGBDC::asetCNTROLAREA: Java Exception", missing, "setCNTROLAREA");
    bod->deleteCNTROLAREA(area);
}

// The BSR part cannot be built, so setCNTROLAREA returns -1 and is recorded under its own name,
// with a matching prefix.
TEST_F(NoBsrConstructor, ControlAreaBlamesItOnTheOperation) {
    BRXOGCntrolarea *area = controlArea(bod.get(), "ENG", "CREATION");
    const std::string missing =
        "when getting method ID <init> for class <" + path("VEXOOGSegBSR") + ">";
    EXPECT_EQ(bod->setCNTROLAREA(bod.get(), doc.get(), area, 1), -1);
    expectOneRecord("BRXOGBDC::setCNTROLAREA: Java Exception", missing, "setCNTROLAREA");
    bod->deleteCNTROLAREA(area);
}

// Both calls return -1. The set's expected prefix reads "setdBSR" while its function field is
// "setBSR".
TEST_F(NoBsrConstructor, AddAndSetBsr) {
    BRXOGBSR *bsr = bod->createBSR("SYNC", "ITEM", "001");
    const std::string missing =
        "when getting method ID <init> for class <" + path("VEXOOGSegBSR") + ">";
    EXPECT_EQ(bod->addBSR(bod.get(), doc.get(), bsr, 0), -1);
    expectOneRecord("BRXOGBDC::addBSR: Java Exception", missing, "addBSR");
    BRX_clearErrors(rt.get());
    EXPECT_EQ(bod->setBSR(bod.get(), doc.get(), bsr, 0), -1);
    expectOneRecord("BRXOGBDC::setdBSR: Java Exception", missing, "setBSR");
    bod->deleteBSR(bsr);
}

}  // namespace
