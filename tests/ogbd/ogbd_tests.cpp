// The OAG binding against the kit's real Java classes, on documents of the OAGIS 7 form.
#include "ogbd_test_support.h"
#include "segment_records.h"

#include <cstring>

using namespace ogbdtest;

namespace {

// Class name expected in failure and debug messages that name the Java class doing the work.
constexpr const char *kBodClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOOGBDJ";

// Members are built in declaration order: first the runtime, then bod created on it, then a local
// frame for JNI references made in the test body. Destruction runs in reverse, so the frame goes
// first, then bod, then rt.
class OgbdTest : public testing::Test {
protected:
    Runtime rt;
    Bod bod = create(rt.get());
    jvmtest::LocalFrame frame;
};

// Compares every string field listed in ogbd::Segment<Record>::fields through its member pointer.
// A field added to that table is therefore checked here without changes, and each mismatch is
// traced by the field's getter name.
template <class Record>
void expectSame(const Record *expected, const Record *actual) {
    ASSERT_TRUE(expected);
    ASSERT_TRUE(actual);
    for (const auto &field : ogbd::Segment<Record>::fields) {
        const char *want = expected->*field.member;
        const char *got = actual->*field.member;
        SCOPED_TRACE(field.getter);
        // A field left NULL is written as an empty element and reads back as "".
        EXPECT_STREQ(got, want ? want : "");
    }
}

// Compares a control area part by part through the template above. A null bsr, sender or datetime
// on either side fails that part's ASSERT_TRUE and ends that part's comparison.
void expectSame(const BRXOGCntrolarea *expected, const BRXOGCntrolarea *actual) {
    ASSERT_TRUE(expected);
    ASSERT_TRUE(actual);
    expectSame(expected->bsr, actual->bsr);
    expectSame(expected->sender, actual->sender);
    expectSame(expected->datetime, actual->datetime);
}

// ---- Segments: one case per record type -------------------------------------------------------

template <class R>
using Writer = int (*BRXOGBDC::*)(BRXOGBDC *, BRXCSRC, const R *, ...);
// Writer and Reader name members of BRXOGBDC that hold function pointers, called as
// (b->*Case::get)(b, doc). The writer slots are variadic, so the cursor flag is passed as a
// trailing int.
template <class R>
using Reader = R *(*BRXOGBDC::*)(BRXOGBDC *, BRXCSRC);

// Each case supplies two different records of one type, the object's add, set and get slots for
// that type, and its delete. This lets Segments run the same tests over all eight types in
// SegmentCases.
struct AmountCase {
    using Record = BRXOGAmount;
    static Record *first(BRXOGBDC *b) {
        return b->createAMOUNTFromValue("EXTENDED", "T", "-1234.50", "USD", "D");
    }
    // Differs from first in value, currency and the last field. SetReplacesTheSegmentAddedBefore
    // can therefore tell which of the two the document holds.
    static Record *second(BRXOGBDC *b) {
        return b->createAMOUNTFromValue("EXTENDED", "T", "99.99", "EUR", "C");
    }
    static constexpr Writer<Record> add = &BRXOGBDC::addAMOUNT, set = &BRXOGBDC::setAMOUNT;
    static constexpr Reader<Record> get = &BRXOGBDC::getAMOUNT;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteAMOUNT(r); }
};
struct OperAmtCase {
    using Record = BRXOGOperAmt;
    static Record *first(BRXOGBDC *b) {
        // Carries both an amount and a unit value with its unit. The child-reader test reads such
        // pairs back through getOPERAMTValue and getOPERAMTUOMValue.
        return b->createOPERAMTFromValues("UNIT", "T", "12.5", "USD", "1", "EACH");
    }
    static Record *second(BRXOGBDC *b) {
        return b->createOPERAMTFromValues("UNIT", "T", "-3.25", "USD", "2.50", "KG");
    }
    static constexpr Writer<Record> add = &BRXOGBDC::addOPERAMT, set = &BRXOGBDC::setOPERAMT;
    static constexpr Reader<Record> get = &BRXOGBDC::getOPERAMT;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteOPERAMT(r); }
};
struct QuantityCase {
    using Record = BRXOGQuantity;
    static Record *first(BRXOGBDC *b) {
        return b->createQUANTITYFromValue("ORDERED", "12", "EACH");
    }
    static Record *second(BRXOGBDC *b) {
        // A negative fractional value and a different unit, so the sign, the decimals and the unit
        // all have to change on set.
        return b->createQUANTITYFromValue("ORDERED", "-0.5", "KG");
    }
    static constexpr Writer<Record> add = &BRXOGBDC::addQUANTITY, set = &BRXOGBDC::setQUANTITY;
    static constexpr Reader<Record> get = &BRXOGBDC::getQUANTITY;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteQUANTITY(r); }
};
struct TempratureCase {
    using Record = BRXOGTemprature;
    static Record *first(BRXOGBDC *b) {
        return b->createTEMPRATUREFromValue("STORAGE", "C", "-18");
    }
    static Record *second(BRXOGBDC *b) {
        // Uses a comma as the decimal mark. Whatever createTEMPRATUREFromValue stores for it,
        // expectSame compares the stored field texts, not a number.
        return b->createTEMPRATUREFromValue("STORAGE", "C", "4,5");
    }
    static constexpr Writer<Record> add = &BRXOGBDC::addTEMPRATURE, set = &BRXOGBDC::setTEMPRATURE;
    static constexpr Reader<Record> get = &BRXOGBDC::getTEMPRATURE;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteTEMPRATURE(r); }
};
struct DatetimeCase {
    using Record = BRXOGDatetime;
    static Record *first(BRXOGBDC *b) {
        // Second and subsecond are left null. expectSame then expects both back as "", since a
        // null field is written as an empty element.
        return b->createDATETIME("NEEDDELV", "2027", "01", "31", "23", "59", nullptr, nullptr,
                                 "-0500");
    }
    static Record *second(BRXOGBDC *b) {
        // Fills every argument. After set, the second and subsecond that first left empty must be
        // replaced as well.
        return b->createDATETIME("NEEDDELV", "2027", "02", "01", "08", "00", "30", "1234", "+0100");
    }
    static constexpr Writer<Record> add = &BRXOGBDC::addDATETIME, set = &BRXOGBDC::setDATETIME;
    static constexpr Reader<Record> get = &BRXOGBDC::getDATETIME;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteDATETIME(r); }
};
struct SenderCase {
    using Record = BRXOGSender;
    static Record *first(BRXOGBDC *b) {
        return b->createSENDER("WMS.01", "SHIP", "PICK", "R-1", "2", "ENG", "UTF-8", "wms");
    }
    static Record *second(BRXOGBDC *b) {
        // Three fields are null. Set keeps what the document holds for a null field, so after
        // first, the sender reads back task "PICK"; the set test checks this in its own branch.
        return b->createSENDER("WMS.02", "SHIP", nullptr, "R-2", "0", "DEU", nullptr, nullptr);
    }
    static constexpr Writer<Record> add = &BRXOGBDC::addSENDER, set = &BRXOGBDC::setSENDER;
    static constexpr Reader<Record> get = &BRXOGBDC::getSENDER;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteSENDER(r); }
};
struct BsrCase {
    using Record = BRXOGBSR;
    static Record *first(BRXOGBDC *b) { return b->createBSR("SYNC", "ITEM", "001"); }
    static Record *second(BRXOGBDC *b) { return b->createBSR("SHOW", "ITEM", "002"); }
    static constexpr Writer<Record> add = &BRXOGBDC::addBSR, set = &BRXOGBDC::setBSR;
    static constexpr Reader<Record> get = &BRXOGBDC::getBSR;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteBSR(r); }
};
struct ControlAreaCase {
    using Record = BRXOGCntrolarea;
    // Builds the three parts, hands them to createCNTROLAREA and deletes them straight away. The
    // tests then use the area on its own and delete it with deleteCNTROLAREA, so they depend on it
    // holding its own copies.
    static Record *make(BRXOGBDC *b, const char *verb, const char *task, const char *hour) {
        BRXOGBSR *bsr = b->createBSR(verb, "ITEM", "001");
        BRXOGSender *sender =
            b->createSENDER("PLM.01", "ENG", task, "R-9", "1", "ENG", "UTF-8", nullptr);
        BRXOGDatetime *dt = b->createDATETIME("CREATION", "2026", "12", "15", hour, "00", nullptr,
                                              nullptr, "+0000");
        Record *area = b->createCNTROLAREA(bsr, sender, dt);
        b->deleteBSR(bsr);
        b->deleteSENDER(sender);
        b->deleteDATETIME(dt);
        return area;
    }
    static Record *first(BRXOGBDC *b) { return make(b, "SYNC", "RELEASE", "05"); }
    // Changes the verb and hour and leaves task null. The set test checks only verb and hour for
    // this type, because a null task keeps the old text.
    static Record *second(BRXOGBDC *b) { return make(b, "SHOW", nullptr, "06"); }
    static constexpr Writer<Record> add = &BRXOGBDC::addCNTROLAREA, set = &BRXOGBDC::setCNTROLAREA;
    static constexpr Reader<Record> get = &BRXOGBDC::getCNTROLAREA;
    static void remove(BRXOGBDC *b, Record *r) { b->deleteCNTROLAREA(r); }
};

// Typed fixture whose add, set and get call the case's slots on this test's bod. get wraps the
// result in Owned, so the result is deleted on every exit, including a failed ASSERT.
template <class Case>
class Segments : public OgbdTest {
protected:
    using Record = typename Case::Record;
    // Deletes its record through Case::remove when it goes out of scope.
    // ReadingWhatIsNotThereGivesNullAndNoRecord hands it a null record, so the delete functions
    // are called with null there.
    struct Owned {
        BRXOGBDC *bod;
        Record *record;
        ~Owned() { Case::remove(bod, record); }
    };
    // Returns by value through guaranteed copy elision. Owned defines no copy rules of its own, so
    // copying it would run remove twice.
    Owned own(Record *record) { return {bod.get(), record}; }
    int add(const Document &doc, const Record *record, int fMoveCursor) {
        BRXOGBDC *b = bod.get();
        return (b->*Case::add)(b, doc.get(), record, fMoveCursor);
    }
    int set(const Document &doc, const Record *record, int fMoveCursor) {
        BRXOGBDC *b = bod.get();
        return (b->*Case::set)(b, doc.get(), record, fMoveCursor);
    }
    Owned get(const Document &doc) { return own((bod.get()->*Case::get)(bod.get(), doc.get())); }
};

using SegmentCases = testing::Types<AmountCase, OperAmtCase, QuantityCase, TempratureCase,
                                    DatetimeCase, SenderCase, BsrCase, ControlAreaCase>;
TYPED_TEST_SUITE(Segments, SegmentCases);

// Flags 0, 1 and 2 each write under POHEADER on a fresh document, so one write cannot affect the
// next read. In every case the record read back must equal the one written.
TYPED_TEST(Segments, AddedSegmentReadsBackWithEveryCursorFlag) {
    for (int fMoveCursor : {0, 1, 2}) {
        SCOPED_TRACE(fMoveCursor);
        Document doc(kEmptyBod);
        ASSERT_TRUE(doc.moveTo("POHEADER"));
        auto record = this->own(TypeParam::first(this->bod.get()));
        EXPECT_EQ(this->add(doc, record.record, fMoveCursor), 1);
        auto back = this->get(doc);
        expectSame(record.record, back.record);
    }
    EXPECT_EQ(this->rt.errorCount(), 0);
}

// Tries only flags 0 and 1: add first, then set second over it. The check depends on the type: a
// sender's null task keeps first's text, a control area is checked by verb and hour, and every
// other type must equal second exactly.
TYPED_TEST(Segments, SetReplacesTheSegmentAddedBefore) {
    for (int fMoveCursor : {0, 1}) {
        SCOPED_TRACE(fMoveCursor);
        Document doc(kEmptyBod);
        ASSERT_TRUE(doc.moveTo("POHEADER"));
        auto first = this->own(TypeParam::first(this->bod.get()));
        auto second = this->own(TypeParam::second(this->bod.get()));
        ASSERT_EQ(this->add(doc, first.record, fMoveCursor), 1);
        EXPECT_EQ(this->set(doc, second.record, fMoveCursor), 1);
        auto back = this->get(doc);
        ASSERT_TRUE(back.record);
        if constexpr (std::is_same_v<typename TypeParam::Record, BRXOGSender>) {
            EXPECT_STREQ(back.record->task, "PICK");  // a NULL field leaves what the document holds
            EXPECT_STREQ(back.record->logicalId, "WMS.02");
        } else if constexpr (!std::is_same_v<typename TypeParam::Record, BRXOGCntrolarea>) {
            expectSame(second.record, back.record);
        } else {
            EXPECT_STREQ(back.record->bsr->verb, "SHOW");
            EXPECT_STREQ(back.record->datetime->hour, "06");
        }
    }
    EXPECT_EQ(this->rt.errorCount(), 0);
}

// On a document with no segment of this type, set returns 0 rather than -1. This counts as no
// error, so no record is left.
TYPED_TEST(Segments, SetWithNothingToReplaceGivesZeroAndNoRecord) {
    Document doc(kEmptyBod);
    ASSERT_TRUE(doc.moveTo("POHEADER"));
    auto record = this->own(TypeParam::first(this->bod.get()));
    EXPECT_EQ(this->set(doc, record.record, 0), 0);
    EXPECT_EQ(this->rt.errorCount(), 0);
}

TYPED_TEST(Segments, ReadingWhatIsNotThereGivesNullAndNoRecord) {
    Document doc(kEmptyBod);
    ASSERT_TRUE(doc.moveTo("POHEADER"));
    auto back = this->get(doc);
    EXPECT_EQ(back.record, nullptr);
    EXPECT_EQ(this->rt.errorCount(), 0);
}

// Each null object, document or record is refused with the failure value: -1 from add and set,
// null from get. Unlike a Java failure, none of these adds a record to rt.
TYPED_TEST(Segments, NullArgumentsAreRefusedWithoutJava) {
    Document doc(kEmptyBod);
    auto record = this->own(TypeParam::first(this->bod.get()));
    BRXOGBDC *b = this->bod.get();
    EXPECT_EQ((b->*TypeParam::add)(nullptr, doc.get(), record.record, 0), -1);
    EXPECT_EQ((b->*TypeParam::add)(b, nullptr, record.record, 0), -1);
    EXPECT_EQ((b->*TypeParam::add)(b, doc.get(), nullptr, 0), -1);
    // Set refuses a null record even with flag 1, which is the flag that sends add to addSegment.
    EXPECT_EQ((b->*TypeParam::set)(b, doc.get(), nullptr, 1), -1);
    EXPECT_EQ((b->*TypeParam::get)(nullptr, doc.get()), nullptr);
    EXPECT_EQ((b->*TypeParam::get)(b, nullptr), nullptr);
    EXPECT_EQ(this->rt.errorCount(), 0);
}

TYPED_TEST(Segments, AJavaFailureLeavesOneRecord) {
    BRXCSRC handle = BRXCSRC_create(nullptr);  // a handle without a document: Java gets null
    auto record = this->own(TypeParam::first(this->bod.get()));
    BRXOGBDC *b = this->bod.get();
    // Flag 1 makes add call addSegment. The single record therefore names that method and the BOD
    // class.
    EXPECT_EQ((b->*TypeParam::add)(b, handle, record.record, 1), -1);
    ASSERT_EQ(this->rt.errorCount(), 1);
    EXPECT_NE(this->rt.message(0).find(" when calling static method <addSegment> of class <" +
                                       std::string(kBodClass) + ">"),
              std::string::npos)
        << this->rt.message(0);
    // The failed get adds a second record; each Java failure here adds exactly one.
    EXPECT_EQ((b->*TypeParam::get)(b, handle), nullptr);
    EXPECT_EQ(this->rt.errorCount(), 2);
    BRXCSRC_delete(handle);
}

// ---- Add and set: cursor flag, texts, null fields ---------------------------------------------

TEST_F(OgbdTest, CursorFlagOneCallsAddSegmentAndOthersTheSegmentsOwnMethod) {
    // Flag 1 routes to addSegment, and flags 0 and 2 route to addAMOUNT. At level 3, each add
    // prints exactly five lines in this order, and the instantiation line appears on every call,
    // not only the first.
    BRXOGAmount *amount = bod->createAMOUNTFromValue("EXTENDED", "T", "1", "USD", "D");
    const std::string bodClass = std::string("<") + kBodClass + ">";
    for (int fMoveCursor : {0, 1, 2}) {
        Document doc(kEmptyBod);
        doc.moveTo("POHEADER");
        // Level 3 holds only for this iteration. The document is built and positioned before it,
        // through the XML class, so nothing from that shows up in the captured output.
        DebugLevel level(3);
        std::vector<std::string> out = lines(stdoutOf(
            [&] { EXPECT_EQ(bod->addAMOUNT(bod.get(), doc.get(), amount, fMoveCursor), 1); }));
        const char *method = fMoveCursor == 1 ? "addSegment" : "addAMOUNT";
        const char *instantiating =
            "BRXOGBDC::addAMOUNT: Instantiating Java class "
            "<com/tarvik/zyrel/adapters/tuk/kfs/VEXOOGSegAmount>";
        std::vector<std::string> expected = {
            "BRXOGBDC::addAMOUNT: entering ...",
            "BRXOGBDC::addAMOUNT: fMoveCursor=" + std::to_string(fMoveCursor),
            instantiating,
            std::string("BRXOGBDC::addAMOUNT: return from calling static Java method <") + method +
                "> of class " + bodClass,
            "BRXOGBDC::addAMOUNT: leaving ...",
        };
        EXPECT_EQ(out, expected) << fMoveCursor;
    }
    bod->deleteAMOUNT(amount);
}

// setQUANTITY with flag 1 on a document without a QUANTITY returns 0 and prints four lines. The
// second line names initVEXOOGSegQuantity rather than setQUANTITY, and the Java method it reports
// is setSegment.
TEST_F(OgbdTest, SegmentClassesAreAnnouncedUnderTheirOwnPrefix) {
    Document doc(kEmptyBod);
    doc.moveTo("POHEADER");
    BRXOGQuantity *quantity = bod->createQUANTITYFromValue("ORDERED", "3", "EACH");
    DebugLevel level(3);
    std::vector<std::string> out =
        lines(stdoutOf([&] { EXPECT_EQ(bod->setQUANTITY(bod.get(), doc.get(), quantity, 1), 0); }));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1],
              "BRXOGBDC::initVEXOOGSegQuantity: Instantiating Java class "
              "<com/tarvik/zyrel/adapters/tuk/kfs/VEXOOGSegQuantity>");
    EXPECT_EQ(
        out[2],
        std::string("BRXOGBDC::setQUANTITY: return from calling static Java method <setSegment> "
                    "of class <") +
            kBodClass + ">");
    bod->deleteQUANTITY(quantity);
}

// A null task is written as an empty TASK element rather than left out, so the sender keeps all
// its child elements.
TEST_F(OgbdTest, AddingASenderWithoutTaskWritesAnEmptyTask) {
    Document doc(kEmptyBod);
    doc.moveTo("POHEADER");
    BRXOGSender *sender = bod->createSENDER("L", "C", nullptr, "R", "0", "ENG", nullptr, nullptr);
    EXPECT_EQ(bod->addSENDER(bod.get(), doc.get(), sender, 0), 1);
    EXPECT_NE(doc.text().find("<TASK/>"), std::string::npos) << doc.text();
    bod->deleteSENDER(sender);
}

// The three strings go straight to the Java addBSR overload, and no BSR record is made in C. A
// null noun then gives -1 without an error record.
TEST_F(OgbdTest, AddBsrWithFieldsCallsTheThreeStringOverload) {
    Document doc(kEmptyBod);
    doc.moveTo("POHEADER");
    std::vector<std::string> out = lines(stdoutOf([&] {
        DebugLevel level(3);
        EXPECT_EQ(bod->addBSRWithFields(bod.get(), doc.get(), "GET", "ITEM", "007"), 1);
    }));
    std::vector<std::string> expected = {
        "BRXOGBDC::addBSRWithFields: entering ...",
        std::string("BRXOGBDC::addBSRWithFields: return from calling static Java method <addBSR> "
                    "of class <") +
            kBodClass + ">",
        "BRXOGBDC::addBSRWithFields: leaving ...",
    };
    EXPECT_EQ(out, expected);
    BRXOGBSR *bsr = bod->getBSR(bod.get(), doc.get());
    ASSERT_TRUE(bsr);
    EXPECT_STREQ(bsr->verb, "GET");
    EXPECT_STREQ(bsr->revision, "007");
    bod->deleteBSR(bsr);
    EXPECT_EQ(bod->addBSRWithFields(bod.get(), doc.get(), "GET", nullptr, "007"), -1);
    EXPECT_EQ(rt.errorCount(), 0);
}

// ---- Control area -------------------------------------------------------------------------

TEST_F(OgbdTest, AddControlAreaPrintsItsResultAtEveryLevel) {
    // A document with only a data area. addCNTROLAREA prints its result line with no DebugLevel
    // set, while setCNTROLAREA prints nothing.
    Document doc("<SYNC_ITEM_001><DATAAREA/></SYNC_ITEM_001>");
    BRXOGCntrolarea *area = ControlAreaCase::first(bod.get());
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(bod->addCNTROLAREA(bod.get(), doc.get(), area, 0), 1); }),
              "BRXOGBDC::addCNTROLAREA:1<1>\n");
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(bod->setCNTROLAREA(bod.get(), doc.get(), area, 0), 1); }),
              "");
    // Set with flag 0 over the same control area returns 1, and the area read back must still
    // equal the one written.
    BRXOGCntrolarea *back = bod->getCNTROLAREA(bod.get(), doc.get());
    expectSame(area, back);
    bod->deleteCNTROLAREA(back);
    // The control area goes first in the BOD.
    EXPECT_NE(doc.text().find("<SYNC_ITEM_001><CNTROLAREA><BSR>"), std::string::npos) << doc.text();
    bod->deleteCNTROLAREA(area);
}

TEST_F(OgbdTest, ControlAreaWithoutAPartIsRefused) {
    Document doc(kEmptyBod);
    BRXOGCntrolarea *area = ControlAreaCase::first(bod.get());
    // std::exchange takes the sender out so the area has a null part. It is put back before
    // deleteCNTROLAREA so that the delete releases it. Add and set both give -1, print nothing and
    // leave no record.
    BRXOGSender *sender = std::exchange(area->sender, nullptr);
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(bod->addCNTROLAREA(bod.get(), doc.get(), area, 0), -1); }),
              "");
    EXPECT_EQ(bod->setCNTROLAREA(bod.get(), doc.get(), area, 1), -1);
    EXPECT_EQ(rt.errorCount(), 0);
    area->sender = sender;
    bod->deleteCNTROLAREA(area);
}

TEST_F(OgbdTest, ControlAreaOfAWholeBod) {
    Document doc(kEmptyBod);
    // Read with the cursor on the root, where Document leaves it. Every part is filled from the
    // BOD's own control area.
    BRXOGCntrolarea *area = bod->getCNTROLAREA(bod.get(), doc.get());
    ASSERT_TRUE(area);
    EXPECT_STREQ(area->bsr->noun, "PO");
    EXPECT_STREQ(area->sender->authId, "buyer");
    EXPECT_STREQ(area->datetime->qualifier, "CREATION");
    EXPECT_STREQ(area->datetime->timezone, "+0000");
    bod->deleteCNTROLAREA(area);
}

// ---- Child readers and getSegmentElement -------------------------------------------------------

const char *kTwoOfEach =
    "<SHOW_PO_006><DATAAREA>"
    "<AMOUNT qualifier=\"EXTENDED\" "
    "type=\"T\"><VALUE>100</VALUE><NUMOFDEC>2</NUMOFDEC><SIGN>+</SIGN>"
    "<CURRENCY>USD</CURRENCY><DRCR>D</DRCR></AMOUNT>"
    "<AMOUNT qualifier=\"UNIT\" "
    "type=\"T\"><VALUE>5</VALUE><NUMOFDEC></NUMOFDEC><CURRENCY>USD</CURRENCY>"
    "<DRCR>C</DRCR></AMOUNT>"
    "<OPERAMT qualifier=\"UNIT\" type=\"T\"><VALUE>1250</VALUE><NUMOFDEC>2</NUMOFDEC><SIGN>+</SIGN>"
    "<CURRENCY>USD</CURRENCY><UOMVALUE>1</UOMVALUE><UOMNUMDEC>0</UOMNUMDEC><UOM>EACH</UOM></"
    "OPERAMT>"
    "<QUANTITY "
    "qualifier=\"ORDERED\"><VALUE>3</VALUE><NUMOFDEC>0</NUMOFDEC><SIGN>+</SIGN><UOM>EACH</UOM></"
    "QUANTITY>"
    "<QUANTITY "
    "qualifier=\"SHIPPED\"><VALUE>2</VALUE><NUMOFDEC>0</NUMOFDEC><SIGN>+</SIGN><UOM>EACH</UOM></"
    "QUANTITY>"
    "<TEMPRATURE qualifier=\"STORAGE\" "
    "type=\"C\"><VALUE>185</VALUE><NUMOFDEC>1</NUMOFDEC><SIGN>-</SIGN>"
    "</TEMPRATURE>"
    "<DATETIME "
    "qualifier=\"PROMISED\"><YEAR>2027</YEAR><MONTH>01</MONTH><DAY>02</DAY><HOUR>03</HOUR>"
    "<MINUTE>04</MINUTE><TIMEZONE>+0000</TIMEZONE></DATETIME>"
    "</DATAAREA></SHOW_PO_006>";

TEST_F(OgbdTest, ChildReadersSelectByQualifierAndType) {
    Document doc(kTwoOfEach);
    // Two AMOUNTs share type T, so the qualifier UNIT is what picks the second one.
    BRXOGAmount *unit = bod->getChildAMOUNT(bod.get(), doc.get(), "UNIT", "T");
    ASSERT_TRUE(unit);
    EXPECT_STREQ(unit->drCr, "C");
    // With NUMOFDEC read as 0 and SIGN as +, VALUE 5 is formatted as "+5".
    EXPECT_STREQ(unit->numOfDec, "0");  // an empty NUMOFDEC reads as 0, a missing SIGN as +
    EXPECT_EQ(take(bod->getAMOUNTValue(unit)), "+5");
    bod->deleteAMOUNT(unit);
    BRXOGQuantity *shipped = bod->getChildQUANTITY(bod.get(), doc.get(), "SHIPPED");
    ASSERT_TRUE(shipped);
    EXPECT_STREQ(shipped->value, "2");
    bod->deleteQUANTITY(shipped);
    BRXOGOperAmt *operamt =
        bod->getChildOPERAMT(bod.get(), doc.get(), "UNIT", nullptr);  // null matches any type
    ASSERT_TRUE(operamt);
    // VALUE 1250 with NUMOFDEC 2 and SIGN + gives "+12.50". UOMVALUE 1 with UOMNUMDEC 0 gives
    // "+1".
    EXPECT_EQ(take(bod->getOPERAMTValue(operamt)), "+12.50");
    EXPECT_EQ(take(bod->getOPERAMTUOMValue(operamt)), "+1");
    bod->deleteOPERAMT(operamt);
    BRXOGTemprature *temprature = bod->getChildTEMPRATURE(bod.get(), doc.get(), "STORAGE", "C");
    // VALUE 185 with NUMOFDEC 1 and SIGN - gives "-18.5".
    EXPECT_EQ(take(bod->getTEMPRATUREValue(temprature)), "-18.5");
    bod->deleteTEMPRATURE(temprature);
    BRXOGDatetime *promised = bod->getChildDATETIME(bod.get(), doc.get(), "PROMISED");
    ASSERT_TRUE(promised);
    // SECOND and SUBSECOND are absent from the PROMISED element and read back as "00" and "0000".
    EXPECT_STREQ(promised->second, "00");
    EXPECT_STREQ(promised->subsecond, "0000");
    bod->deleteDATETIME(promised);
    EXPECT_EQ(bod->getChildDATETIME(bod.get(), doc.get(), "NONE"), nullptr);
    EXPECT_EQ(rt.errorCount(), 0);
}

// getChildAMOUNT with a null type returns null before any Java call, so only the entering line is
// printed. getChildDATETIME with a null qualifier also gives null. getChildQUANTITY with null
// calls Java and returns a QUANTITY.
TEST_F(OgbdTest, ChildReadersTreatNullSelectorsAsTheirTableSays) {
    Document doc(kTwoOfEach);
    DebugLevel level(3);
    EXPECT_EQ(stdoutOf([&] {
                  EXPECT_EQ(bod->getChildAMOUNT(bod.get(), doc.get(), "UNIT", nullptr), nullptr);
              }),
              "BRXOGBDC::getChildAMOUNT: entering ...\n");
    EXPECT_EQ(bod->getChildDATETIME(bod.get(), doc.get(), nullptr), nullptr);
    std::vector<std::string> out = lines(stdoutOf([&] {
        BRXOGQuantity *any = bod->getChildQUANTITY(bod.get(), doc.get(), nullptr);
        EXPECT_TRUE(any);
        bod->deleteQUANTITY(any);
    }));
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[1],
              std::string("BRXOGBDC::getChildQUANTITY: return from calling static Java method "
                          "<getChildQUANTITY> of class <") +
                  kBodClass + ">");
}

TEST_F(OgbdTest, GetSegmentElementMovesToTheNthMatch) {
    Document doc(kTwoOfEach);
    // The last argument counts matches from 1, so 2 moves the cursor to the second QUANTITY, the
    // SHIPPED one.
    EXPECT_EQ(bod->getSegmentElement(bod.get(), doc.get(), "QUANTITY", "", "", "", 2), 1);
    BRXOGQuantity *here = bod->getQUANTITY(bod.get(), doc.get());
    ASSERT_TRUE(here);
    EXPECT_STREQ(here->qualifier, "SHIPPED");
    bod->deleteQUANTITY(here);
    // The cursor now sits on that QUANTITY, so no AMOUNT is found below it and the result is 0,
    // not an error.
    EXPECT_EQ(bod->getSegmentElement(bod.get(), doc.get(), "AMOUNT", "", "", "", 1),
              0);  // none below the cursor
    // A null selector gives -1 with no record. A count of 0 reaches Java and leaves exactly one
    // record, prefixed with getSegmentElement.
    EXPECT_EQ(bod->getSegmentElement(bod.get(), doc.get(), "AMOUNT", nullptr, "", "", 1), -1);
    EXPECT_EQ(rt.errorCount(), 0);
    EXPECT_EQ(bod->getSegmentElement(bod.get(), doc.get(), "AMOUNT", "", "", "", 0),
              -1);  // Java refuses 0
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_EQ(rt.message(0).rfind("BRXOGBDC::getSegmentElement: Java Exception <", 0), 0u)
        << rt.message(0);
    EXPECT_STREQ(rt.error(0).function, "getSegmentElement");
}

// ---- BOD queries ------------------------------------------------------------------------------

const char *kConfirmBod =
    "<CONFIRM_BOD_004><CNTROLAREA><BSR><VERB value=\"CONFIRM\">CONFIRM</VERB><NOUN "
    "value=\"BOD\">BOD</NOUN>"
    "<REVISION "
    "value=\"004\">004</REVISION></BSR><SENDER><LOGICALID>WMS.01</LOGICALID><COMPONENT>C</"
    "COMPONENT>"
    "<TASK/><REFERENCEID>ACK-1</REFERENCEID><CONFIRMATION>0</CONFIRMATION><LANGUAGE>ENG</"
    "LANGUAGE></SENDER>"
    "</CNTROLAREA><DATAAREA><CONFIRM_BOD><CONFIRM><STATUSLVL>%s</STATUSLVL></CONFIRM></CONFIRM_BOD>"
    "</DATAAREA></CONFIRM_BOD_004>";

// Fills the %s with the status level. The 2048-byte buffer holds the template plus a short level;
// snprintf would cut a longer text short.
std::string confirmBod(const char *level) {
    char text[2048];
    std::snprintf(text, sizeof text, kConfirmBod, level);
    return text;
}

// These take the BOD as text, not a document handle. getGUID must give the same text on two calls
// for one BOD. setConfirmation and setLogicalId return a changed copy, which is then read back.
TEST_F(OgbdTest, QueriesAnswerFromTheBodText) {
    BRXOGBDC *b = bod.get();
    EXPECT_EQ(take(b->getVerbNoun(b, kEmptyBod)), "PROCESS_PO");
    EXPECT_EQ(take(b->getVerbNounRev(b, kEmptyBod)), "PROCESS_PO_006");
    EXPECT_EQ(take(b->getLogicalId(b, kEmptyBod)), "ERP.01");
    EXPECT_EQ(take(b->getReferenceId(b, kEmptyBod)), "PO-4711");
    std::optional<std::string> guid = take(b->getGUID(b, kEmptyBod));
    ASSERT_TRUE(guid);
    EXPECT_EQ(take(b->getGUID(b, kEmptyBod)), guid);
    EXPECT_EQ(b->getConfirmation(b, kEmptyBod), 1);
    EXPECT_EQ(b->isOAGBOD(b, kEmptyBod), 1);
    // A bare root is not a BOD; this gives 0 rather than an error record.
    EXPECT_EQ(b->isOAGBOD(b, "<PROCESS_PO_006/>"), 0);
    std::optional<std::string> changed = take(b->setConfirmation(b, kEmptyBod, "2"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(b->getConfirmation(b, changed->c_str()), 2);
    changed = take(b->setLogicalId(b, kEmptyBod, "ERP.02"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(take(b->getLogicalId(b, changed->c_str())), "ERP.02");
    EXPECT_EQ(take(b->getCnfDDAStatusLvl(b, confirmBod("00").c_str())), "00");
    // Status level 00 is judged no error (0), and 20 is judged an error (1).
    EXPECT_EQ(b->isCnfDDAStatusLvlError(b, confirmBod("00").c_str()), 0);
    EXPECT_EQ(b->isCnfDDAStatusLvlError(b, confirmBod("20").c_str()), 1);
    EXPECT_EQ(b->getCnfDDAStatusLvl(b, kEmptyBod), nullptr);  // Java null: no record
    EXPECT_EQ(rt.errorCount(), 0);
}

// For null, each query returns its own failure value: null for texts, 0 for getConfirmation and
// isOAGBOD, and -1 for isCnfDDAStatusLvlError, including for a null object. None of them leaves a
// record.
TEST_F(OgbdTest, QueriesRefuseNullWithTheirOwnFailureValues) {
    BRXOGBDC *b = bod.get();
    EXPECT_EQ(b->getVerbNoun(b, nullptr), nullptr);
    EXPECT_EQ(b->getConfirmation(b, nullptr), 0);
    EXPECT_EQ(b->isOAGBOD(b, nullptr), 0);
    EXPECT_EQ(b->isCnfDDAStatusLvlError(b, nullptr), -1);
    EXPECT_EQ(b->isCnfDDAStatusLvlError(nullptr, kEmptyBod), -1);
    EXPECT_EQ(b->setConfirmation(b, kEmptyBod, nullptr), nullptr);
    EXPECT_EQ(b->setLogicalId(b, nullptr, "X"), nullptr);
    EXPECT_EQ(rt.errorCount(), 0);
}

// Unparseable text, and a BOD without a status level, make Java throw. Each failure adds one
// record, in call order, carrying the function's name, the Java method of the same name and code
// CIF2001.
TEST_F(OgbdTest, AQueryJavaRefusesLeavesOneRecordNamingItself) {
    BRXOGBDC *b = bod.get();
    EXPECT_EQ(b->getLogicalId(b, "<not xml"), nullptr);
    EXPECT_EQ(b->getConfirmation(b, "<not xml"), 0);
    EXPECT_EQ(b->isCnfDDAStatusLvlError(b, kEmptyBod), -1);  // no status level to judge
    ASSERT_EQ(rt.errorCount(), 3);
    const char *names[] = {"getLogicalId", "getConfirmation", "isCnfDDAStatusLvlError"};
    for (int i = 0; i < 3; ++i) {
        std::string message = rt.message(i);
        EXPECT_EQ(message.rfind(std::string("BRXOGBDC::") + names[i] + ": Java Exception <", 0), 0u)
            << message;
        EXPECT_NE(message.find(std::string("> when calling static method <") + names[i] +
                               "> of class <" + kBodClass + ">"),
                  std::string::npos)
            << message;
        EXPECT_STREQ(rt.error(i).function, names[i]);
        EXPECT_STREQ(rt.error(i).code, "CIF2001");
    }
}

// ---- Date-time operations ---------------------------------------------------------------------

TEST_F(OgbdTest, CurrentDateTimeHasEveryField) {
    // Every datetime field is filled, with a four-character year and subsecond. A null qualifier
    // gives null without an error record.
    BRXOGDatetime *now = bod->BRXDTTMC_createCurrent(bod.get(), "CREATION");
    ASSERT_TRUE(now);
    EXPECT_STREQ(now->qualifier, "CREATION");
    for (const auto &field : ogbd::Segment<BRXOGDatetime>::fields)
        EXPECT_TRUE(now->*field.member) << field.getter;
    EXPECT_EQ(std::strlen(now->year), 4u);
    EXPECT_EQ(std::strlen(now->subsecond), 4u);
    bod->deleteDATETIME(now);
    EXPECT_EQ(bod->BRXDTTMC_createCurrent(bod.get(), nullptr), nullptr);
    EXPECT_EQ(rt.errorCount(), 0);
}

TEST_F(OgbdTest, DateTimeFromTextAndFormattedBack) {
    DebugLevel level(3);
    BRXOGDatetime *dt = nullptr;
    std::vector<std::string> out = lines(stdoutOf([&] {
        // A text with an offset of +01:00 is split into fields, and the offset is stored as +0100.
        // The segment class is announced under initVEXOOGSegDatetime before the Java call is
        // reported.
        dt = bod->BRXDTTMC_createDatetime(bod.get(), "SHIP", "2026-12-15T06:30:00+01:00", "");
    }));
    ASSERT_TRUE(dt);
    EXPECT_STREQ(dt->year, "2026");
    EXPECT_STREQ(dt->hour, "06");
    EXPECT_STREQ(dt->timezone, "+0100");
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[1],
              "BRXOGBDC::initVEXOOGSegDatetime: Instantiating Java class "
              "<com/tarvik/zyrel/adapters/tuk/kfs/VEXOOGSegDatetime>");
    EXPECT_EQ(
        out[2],
        std::string("BRXOGBDC::BRXDTTMC_createDatetime: return from calling static Java method "
                    "<createDatetime> of class <") +
            kBodClass + ">");
    // The pattern yyyy-MM-dd HH:mm is applied to the record's year, month, day, hour and minute. A
    // null pattern gives null with no record.
    EXPECT_EQ(take(bod->getFormattedDate(bod.get(), dt, "yyyy-MM-dd HH:mm")), "2026-12-15 06:30");
    EXPECT_EQ(bod->getFormattedDate(bod.get(), dt, nullptr), nullptr);
    bod->deleteDATETIME(dt);
    EXPECT_EQ(rt.errorCount(), 0);
}

TEST_F(OgbdTest, DateTimeFailuresNameTheirMethodsAsTheKitExpects) {
    // The record names the C function BRXDTTMC_createDatetime. The Java method it reports is
    // create_Datetime, whereas the successful call's debug line shows createDatetime.
    EXPECT_EQ(bod->BRXDTTMC_createDatetime(bod.get(), "SHIP", "not a date", ""), nullptr);
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_EQ(rt.message(0).rfind("BRXOGBDC::BRXDTTMC_createDatetime: Java Exception <", 0), 0u)
        << rt.message(0);
    EXPECT_NE(rt.message(0).find(
                  std::string("> when calling static method <create_Datetime> of class <") +
                  kBodClass + ">"),
              std::string::npos);
    EXPECT_STREQ(rt.error(0).function, "BRXDTTMC_createDatetime");
    BRXOGDatetime *dt =
        bod->createDATETIME("SHIP", "2026", "12", "15", "06", "30", nullptr, nullptr, "+0100");
    EXPECT_EQ(bod->getFormattedDate(bod.get(), dt, "yyyy-MM-dd'"), nullptr);  // a malformed pattern
    ASSERT_EQ(rt.errorCount(), 2);
    EXPECT_EQ(rt.message(1).rfind("BRXOGBDC::getFormattedDate: Java Exception <", 0), 0u)
        << rt.message(1);
    EXPECT_STREQ(rt.error(1).function, "getFormattedDate");
    bod->deleteDATETIME(dt);
}

// ---- The object ---------------------------------------------------------------------------------

TEST(OgbdObject, CreateWithoutRuntimeOwnsOne) {
    // Given no runtime, create makes one: the live count rises by one and fmrtInternalFlag is 1.
    // Delete at level 4 reports deleting that runtime, and the count drops back.
    const int before = BRXRT_liveCount();
    BRXOGBDC *bod = BRXOGBDC_create(nullptr);
    ASSERT_TRUE(bod);
    EXPECT_EQ(*bod->fmrtInternalFlag, 1);
    EXPECT_EQ(BRXRT_liveCount(), before + 1);
    DebugLevel level(4);
    std::string out = stdoutOf([&] { bod->BRXOGBDC_delete(bod); });
    EXPECT_NE(out.find("BRXOGBDC::BRXOGBDC_delete: f->fmrtInternalFlag <1>, deleting FMRT\n"),
              std::string::npos);
    EXPECT_EQ(BRXRT_liveCount(), before);
}

// A second object on the same runtime shares the first one's method table (the same record) and
// leaves the runtime to its caller. Its create prints only entering and leaving lines, with no
// class lookups.
TEST(OgbdObject, ObjectsShareTheTableAndLeaveTheCallersRuntime) {
    Runtime rt;
    Bod first = create(rt.get());
    DebugLevel level(3);
    Bod second;
    std::vector<std::string> out = lines(stdoutOf([&] { second = create(rt.get()); }));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->record, second->record);
    EXPECT_EQ(*second->fmrtInternalFlag, 0);
    std::vector<std::string> expected = {
        "BRXOGBDC::BRXOGBDC_create: entering ...", "BRXOGBDC::init_ogbdC2ogbdJ: entering ...",
        "BRXOGBDC::setBRXOGBDC: entering ...",     "BRXOGBDC::setBRXOGBDC: leaving ...",
        "BRXOGBDC::BRXOGBDC_create: leaving ...",
    };
    EXPECT_EQ(out, expected);
    // Releases second and then first, both before rt, which the Runtime still owns.
    second.reset();
    first.reset();
    EXPECT_EQ(rt.errorCount(), 0);
}

TEST(OgbdObject, VersionAndDebugLevel) {
    // The version text names the source file, and setDebug returns the level it just set. Delete
    // is then called with a null object and is expected to return.
    EXPECT_NE(std::string(BRXOGBDC_version(1)).find("BRXOGBDC.cpp"), std::string::npos);
    EXPECT_EQ(BRXOGBDC_setDebug(5), 5);
    EXPECT_EQ(BRXOGBDC_setDebug(0), 0);
    Bod bod = create();
    bod->BRXOGBDC_delete(nullptr);
}

}  // namespace
