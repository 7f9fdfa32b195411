// The record functions of the OAG binding: constructors, value functions and delete functions.
#include "segment_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

using namespace ogbd;

namespace {

// Turns a heap C string into an optional std::string and frees the original. Null gives nullopt,
// so tests can compare directly with the expected text or nullopt.
std::optional<std::string> take(char *text) {
    if (!text) return std::nullopt;
    std::string copy(text);
    std::free(text);
    return copy;
}

// Each constructor with its arguments in order and which of them it requires.
struct Constructor {
    // Used in failure messages to tell which constructor failed.
    const char *name;
    // One flag per argument, in argument order, written as 1 or 0. Its size is also the argument
    // count passed to makes.
    std::vector<bool> required;
    // Calls the constructor with the given arguments, frees whatever came back, and reports
    // whether a record was made.
    std::function<bool(const std::vector<const char *> &)> makes;  // true when a record came back
};

// remove is called even when the record is null, which relies on the delete functions accepting
// null, as DeleteFunctions.AcceptNull checks. Only the pointer's nullness is returned.
template <class Record>
bool madeAndFreed(Record *record, void (*remove)(Record *)) {
    remove(record);
    return record != nullptr;
}

const std::vector<Constructor> &constructors() {
    // The table is built once, on the first call. Every entry pairs a constructor with the delete
    // function for its record type.
    static const std::vector<Constructor> list = {
        {"createAMOUNT",
         {1, 1, 1, 1, 1, 1, 1},
         [](auto &a) {
             return madeAndFreed(createAMOUNT(a[0], a[1], a[2], a[3], a[4], a[5], a[6]),
                                 deleteAMOUNT);
         }},
        {"createAMOUNTFromValue",
         {1, 1, 1, 1, 1},
         [](auto &a) {
             return madeAndFreed(createAMOUNTFromValue(a[0], a[1], a[2], a[3], a[4]), deleteAMOUNT);
         }},
        {"createDATETIME",
         {1, 1, 1, 1, 1, 1, 0, 0, 1},
         [](auto &a) {
             // Arguments seven and eight, second and subsecond, are optional. The DatetimeDefaults
             // test shows they default when null.
             return madeAndFreed(
                 createDATETIME(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]),
                 deleteDATETIME);
         }},
        {"createOPERAMT",
         {1, 1, 1, 1, 1, 1, 1, 1, 1},
         [](auto &a) {
             return madeAndFreed(
                 createOPERAMT(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]),
                 deleteOPERAMT);
         }},
        {"createOPERAMTFromValues",
         {1, 1, 1, 1, 1, 1},
         [](auto &a) {
             return madeAndFreed(createOPERAMTFromValues(a[0], a[1], a[2], a[3], a[4], a[5]),
                                 deleteOPERAMT);
         }},
        {"createQUANTITY",
         {1, 1, 1, 1, 1},
         [](auto &a) {
             return madeAndFreed(createQUANTITY(a[0], a[1], a[2], a[3], a[4]), deleteQUANTITY);
         }},
        {"createQUANTITYFromValue",
         {1, 1, 1},
         [](auto &a) {
             return madeAndFreed(createQUANTITYFromValue(a[0], a[1], a[2]), deleteQUANTITY);
         }},
        {"createSENDER",
         {1, 1, 0, 1, 1, 1, 0, 0},
         [](auto &a) {
             // Arguments three, seven and eight, task, codepage and authId, are optional and stay
             // null in the record.
             return madeAndFreed(createSENDER(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]),
                                 deleteSENDER);
         }},
        {"createTEMPRATURE",
         {1, 1, 1, 1, 1},
         [](auto &a) {
             return madeAndFreed(createTEMPRATURE(a[0], a[1], a[2], a[3], a[4]), deleteTEMPRATURE);
         }},
        {"createTEMPRATUREFromValue",
         {1, 1, 1},
         [](auto &a) {
             return madeAndFreed(createTEMPRATUREFromValue(a[0], a[1], a[2]), deleteTEMPRATURE);
         }},
        {"createBSR",
         {1, 1, 1},
         [](auto &a) { return madeAndFreed(createBSR(a[0], a[1], a[2]), deleteBSR); }},
    };
    return list;
}

// Each constructor is first called with every argument set to "1" and must succeed. Then exactly
// one argument at a time is replaced with null. For example, createDATETIME with argument 7 null
// must still succeed because required[6] is 0, while a null argument 1 must give null.
TEST(Constructors, RefuseEveryMissingRequiredTextAndAcceptMissingOptionalOnes) {
    for (const Constructor &c : constructors()) {
        std::vector<const char *> all(c.required.size(), "1");
        EXPECT_TRUE(c.makes(all)) << c.name;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Each round starts again from the full set, so only one argument is ever missing.
            std::vector<const char *> missing = all;
            missing[i] = nullptr;
            EXPECT_EQ(c.makes(missing), !c.required[i]) << c.name << " without argument " << i + 1;
        }
    }
}

TEST(Constructors, CopyTheTextsTheyAreGiven) {
    // A writable array is used so the caller's text can be changed after construction. EXPECT_NE
    // compares the pointers, and the later STREQ proves the record kept its own copy.
    char qualifier[] = "EXTENDED";
    BRXOGAmount *amount = createAMOUNT(qualifier, "T", "1234", "2", "-", "USD", "D");
    ASSERT_TRUE(amount);
    EXPECT_NE(amount->qualifier, qualifier);
    qualifier[0] = 'X';
    EXPECT_STREQ(amount->qualifier, "EXTENDED");
    EXPECT_STREQ(amount->type, "T");
    EXPECT_STREQ(amount->value, "1234");
    EXPECT_STREQ(amount->numOfDec, "2");
    EXPECT_STREQ(amount->sign, "-");
    EXPECT_STREQ(amount->currency, "USD");
    EXPECT_STREQ(amount->drCr, "D");
    deleteAMOUNT(amount);
}

TEST(Constructors, DatetimeDefaultsSecondAndSubsecond) {
    // With null second and subsecond, the record holds "00" and "0000".
    BRXOGDatetime *dt =
        createDATETIME("CREATION", "2026", "12", "15", "04", "30", nullptr, nullptr, "+0000");
    ASSERT_TRUE(dt);
    EXPECT_STREQ(dt->second, "00");
    EXPECT_STREQ(dt->subsecond, "0000");
    EXPECT_STREQ(dt->timezone, "+0000");
    deleteDATETIME(dt);
    // A null timezone is refused even when second and subsecond are given.
    EXPECT_EQ(createDATETIME("CREATION", "2026", "12", "15", "04", "30", "10", "0001", nullptr),
              nullptr);
}

TEST(Constructors, SenderLeavesOptionalFieldsNull) {
    // Null optional fields stay null in the record instead of getting defaults.
    BRXOGSender *sender = createSENDER("LID", "COMP", nullptr, "REF", "1", "ENG", nullptr, nullptr);
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->task, nullptr);
    EXPECT_EQ(sender->codepage, nullptr);
    EXPECT_EQ(sender->authId, nullptr);
    EXPECT_STREQ(sender->referenceId, "REF");
    deleteSENDER(sender);
    // The component, argument two, is required, so the whole sender is refused.
    EXPECT_EQ(createSENDER("LID", nullptr, "T", "REF", "1", "ENG", "CP", "AUTH"), nullptr);
}

// The text given, the digits, places and sign expected from the split, and the signed text the
// value function should rebuild.
struct FromValueCase {
    const char *text, *value, *numOfDec, *sign, *back;
};

// "7,5" takes the comma as the decimal point, giving digits 75, one place and the default sign
// "+", and it comes back as "+7.5". "0.005" keeps its leading zero in "0005" with 3 places. "."
// becomes digits "0" with 0 places and comes back as "+0".
const FromValueCase kFromValueCases[] = {
    {"-12.34", "1234", "2", "-", "-12.34"}, {"+5", "5", "0", "+", "+5"},
    {"7,5", "75", "1", "+", "+7.5"},        {"0.005", "0005", "3", "+", "+0.005"},
    {" 42 ", "42", "0", "+", "+42"},        {".", "0", "0", "+", "+0"},
};

// The same text goes through all three FromValue constructors. All three must split it the same
// way, and their value functions must rebuild the same signed text.
TEST(FromValue, AmountQuantityAndTemperatureSplitTheTextAndGiveItBack) {
    for (const FromValueCase &c : kFromValueCases) {
        SCOPED_TRACE(c.text);
        BRXOGAmount *amount = createAMOUNTFromValue("Q", "T", c.text, "EUR", "C");
        BRXOGQuantity *quantity = createQUANTITYFromValue("Q", c.text, "EA");
        BRXOGTemprature *temprature = createTEMPRATUREFromValue("Q", "T", c.text);
        // ASSERT stops the loop before any null record is dereferenced.
        ASSERT_TRUE(amount && quantity && temprature);
        EXPECT_STREQ(amount->value, c.value);
        EXPECT_STREQ(amount->numOfDec, c.numOfDec);
        EXPECT_STREQ(amount->sign, c.sign);
        EXPECT_STREQ(amount->currency, "EUR");
        EXPECT_STREQ(quantity->value, c.value);
        EXPECT_STREQ(quantity->uom, "EA");
        EXPECT_STREQ(temprature->numOfDec, c.numOfDec);
        EXPECT_EQ(take(getAMOUNTValue(amount)), c.back);
        EXPECT_EQ(take(getQUANTITYValue(quantity)), c.back);
        EXPECT_EQ(take(getTEMPRATUREValue(temprature)), c.back);
        deleteAMOUNT(amount);
        deleteQUANTITY(quantity);
        deleteTEMPRATURE(temprature);
    }
}

TEST(FromValue, OperatingAmountDropsTheSignOfItsQuantity) {
    // "-1.5" gives value 15, one place and sign "-". "-2.50" gives 250 with two places, but the
    // record has no sign field for the uom value, so it comes back as "+2.50".
    BRXOGOperAmt *operamt = createOPERAMTFromValues("UNIT", "T", "-1.5", "USD", "-2.50", "KG");
    ASSERT_TRUE(operamt);
    EXPECT_STREQ(operamt->value, "15");
    EXPECT_STREQ(operamt->numOfDec, "1");
    EXPECT_STREQ(operamt->sign, "-");
    EXPECT_STREQ(operamt->uomValue, "250");
    EXPECT_STREQ(operamt->uomNumOfDec, "2");
    EXPECT_STREQ(operamt->uom, "KG");
    EXPECT_EQ(take(getOPERAMTValue(operamt)), "-1.5");
    EXPECT_EQ(take(getOPERAMTUOMValue(operamt)), "+2.50");
    deleteOPERAMT(operamt);
}

TEST(FromValue, RefusesAMissingTextWithoutTouchingTheOthers) {
    // A null text is refused whichever argument it is: the last one here, the fifth for OPERAMT,
    // the first for QUANTITY.
    EXPECT_EQ(createAMOUNTFromValue("Q", "T", "1", "EUR", nullptr), nullptr);
    EXPECT_EQ(createOPERAMTFromValues("Q", "T", "1", "EUR", nullptr, "KG"), nullptr);
    EXPECT_EQ(createQUANTITYFromValue(nullptr, "1", "EA"), nullptr);
}

TEST(ValueFunctions, UomValueOfAPlainRecord) {
    // A record built from its parts gives the same "+2.50" for uom value 250 with 2 places.
    BRXOGOperAmt *operamt = createOPERAMT("Q", "T", "100", "2", "+", "USD", "250", "2", "EA");
    EXPECT_EQ(take(getOPERAMTUOMValue(operamt)), "+2.50");
    deleteOPERAMT(operamt);
}

TEST(ValueFunctions, GiveNullForIncompleteRecords) {
    // A null record gives null from every value function.
    EXPECT_EQ(getAMOUNTValue(nullptr), nullptr);
    EXPECT_EQ(getOPERAMTValue(nullptr), nullptr);
    EXPECT_EQ(getOPERAMTUOMValue(nullptr), nullptr);
    EXPECT_EQ(getQUANTITYValue(nullptr), nullptr);
    EXPECT_EQ(getTEMPRATUREValue(nullptr), nullptr);
    // Value-initialised, so every field starts null, and the fields are then filled one at a time
    // to find which ones the value function needs.
    BRXOGQuantity quantity{};
    char value[] = "5", numDec[] = "0", sign[] = "+";
    quantity.value = value;
    quantity.numOfDec = numDec;
    EXPECT_EQ(getQUANTITYValue(&quantity), nullptr);  // no sign
    quantity.sign = sign;
    EXPECT_EQ(take(getQUANTITYValue(&quantity)), "+5");
    // Value, places and sign are all needed. Null places, or a negative count such as "-3", give
    // null.
    quantity.numOfDec = nullptr;
    EXPECT_EQ(getQUANTITYValue(&quantity), nullptr);
    char negative[] = "-3";
    quantity.numOfDec = negative;
    EXPECT_EQ(getQUANTITYValue(&quantity), nullptr);
    BRXOGOperAmt operamt{};
    operamt.uomValue = value;
    // Without uomNumOfDec the uom value cannot be built.
    EXPECT_EQ(getOPERAMTUOMValue(&operamt), nullptr);  // no uomNumOfDec
}

TEST(ControlArea, CopiesItsThreeRecords) {
    BRXOGBSR *bsr = createBSR("PROCESS", "PO", "006");
    BRXOGSender *sender = createSENDER("LID", "COMP", "TASK", "REF", "1", "ENG", "UTF-8", "AUTH");
    BRXOGDatetime *dt =
        createDATETIME("CREATION", "2026", "12", "15", "04", "30", "10", "0001", "+0100");
    // The area holds its own copies of all three records. Even the bsr's verb string has a
    // different address, so the caller still owns its records and frees them after the area.
    BRXOGCntrolarea *area = createCNTROLAREA(bsr, sender, dt);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->bsr && area->sender && area->datetime);
    EXPECT_NE(area->bsr, bsr);
    EXPECT_NE(area->bsr->verb, bsr->verb);
    EXPECT_STREQ(area->bsr->revision, "006");
    EXPECT_STREQ(area->sender->authId, "AUTH");
    EXPECT_STREQ(area->datetime->subsecond, "0001");
    deleteCNTROLAREA(area);
    deleteBSR(bsr);
    deleteSENDER(sender);
    deleteDATETIME(dt);
}

TEST(ControlArea, APartMissingARequiredFieldStaysNull) {
    BRXOGBSR bsr{};
    char verb[] = "SYNC", noun[] = "ITEM", revision[] = "001";
    bsr.verb = verb;
    bsr.noun = noun;
    bsr.revision = revision;
    BRXOGSender sender{};  // no language, nor anything else
    char lid[] = "LID";
    sender.logicalId = lid;
    BRXOGDatetime dt{};
    // The bsr here is complete, the sender has only logicalId, and the datetime is all null.
    BRXOGCntrolarea *area = createCNTROLAREA(&bsr, &sender, &dt);
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->bsr);
    // A part that lacks a required field is left null, and the area is still made.
    EXPECT_EQ(area->sender, nullptr);
    EXPECT_EQ(area->datetime, nullptr);
    deleteCNTROLAREA(area);
    // A null part pointer, unlike an incomplete part, makes the whole area null.
    EXPECT_EQ(createCNTROLAREA(&bsr, nullptr, &dt), nullptr);
}

// Each delete function must return without effect on null.
TEST(DeleteFunctions, AcceptNull) {
    deleteAMOUNT(nullptr);
    deleteDATETIME(nullptr);
    deleteOPERAMT(nullptr);
    deleteQUANTITY(nullptr);
    deleteSENDER(nullptr);
    deleteTEMPRATURE(nullptr);
    deleteBSR(nullptr);
    deleteCNTROLAREA(nullptr);
}

TEST(DeleteFunctions, ControlAreaWithNullParts) {
    // calloc zeroes every member, so only bsr is set, and the delete must free it while skipping
    // the null sender and datetime.
    auto *area = static_cast<BRXOGCntrolarea *>(std::calloc(1, sizeof(BRXOGCntrolarea)));
    area->bsr = createBSR("A", "B", "C");
    deleteCNTROLAREA(area);
}

}  // namespace
