// The C segment records and what is known about each: its fields in order, the Java getter
// that reads each field and the Java segment class it stands for. The order of the fields is
// also the order of the Java constructor's string arguments.
#pragma once

#include "BRXOGBDC.h"

#include <cstddef>
#include <cstdlib>
#include <span>

// A slash-separated package prefix, joined to each class name in javaClass by literal
// concatenation.
#define OGBD_KIT_PACKAGE "com/tarvik/zyrel/adapters/tuk/kfs/"

namespace ogbd {

// One entry of a segment's field table, which makeRecord, deleteRecord and the size checks all
// walk.
template <class Record>
struct Field {
    // Selects one char* field, read and written as record->*member.
    char *Record::*member;
    const char *getter;  // Java getter of the segment class, "()Ljava/lang/String;"
    const char *name;    // the member's name, as messages give it
};

// Only declared: a record type without a specialization below fails to compile wherever its table
// is used.
template <class Record>
struct Segment;

template <>
struct Segment<BRXOGAmount> {
    static constexpr const char *javaClass = OGBD_KIT_PACKAGE "VEXOOGSegAmount";
    // The order here is also the argument order of makeRecord and of createAMOUNT's parameters.
    static constexpr Field<BRXOGAmount> fields[] = {
        {&BRXOGAmount::qualifier, "getQualifier", "qualifier"},
        {&BRXOGAmount::type, "getType", "type"},
        {&BRXOGAmount::value, "getValue", "value"},
        {&BRXOGAmount::numOfDec, "getNumOfDec", "numOfDec"},
        {&BRXOGAmount::sign, "getSign", "sign"},
        {&BRXOGAmount::currency, "getCurrency", "currency"},
        {&BRXOGAmount::drCr, "getDrCr", "drCr"},
    };
};

template <>
struct Segment<BRXOGOperAmt> {
    static constexpr const char *javaClass = OGBD_KIT_PACKAGE "VEXOOGSegOperAmt";
    // uomValue and uomNumOfDec hold the per-quantity value's digits and places; it has no sign
    // field, so its sign is not kept.
    static constexpr Field<BRXOGOperAmt> fields[] = {
        {&BRXOGOperAmt::qualifier, "getQualifier", "qualifier"},
        {&BRXOGOperAmt::type, "getType", "type"},
        {&BRXOGOperAmt::value, "getValue", "value"},
        {&BRXOGOperAmt::numOfDec, "getNumOfDec", "numOfDec"},
        {&BRXOGOperAmt::sign, "getSign", "sign"},
        {&BRXOGOperAmt::currency, "getCurrency", "currency"},
        {&BRXOGOperAmt::uomValue, "getUOMValue", "uomValue"},
        {&BRXOGOperAmt::uomNumOfDec, "getUOMNumOfDec", "uomNumOfDec"},
        {&BRXOGOperAmt::uom, "getUOM", "uom"},
    };
};

template <>
struct Segment<BRXOGQuantity> {
    static constexpr const char *javaClass = OGBD_KIT_PACKAGE "VEXOOGSegQuantity";
    static constexpr Field<BRXOGQuantity> fields[] = {
        {&BRXOGQuantity::qualifier, "getQualifier", "qualifier"},
        {&BRXOGQuantity::value, "getValue", "value"},
        {&BRXOGQuantity::numOfDec, "getNumOfDec", "numOfDec"},
        {&BRXOGQuantity::sign, "getSign", "sign"},
        {&BRXOGQuantity::uom, "getUOM", "uom"},
    };
};

template <>
struct Segment<BRXOGTemprature> {
    static constexpr const char *javaClass = OGBD_KIT_PACKAGE "VEXOOGSegTemprature";
    static constexpr Field<BRXOGTemprature> fields[] = {
        {&BRXOGTemprature::qualifier, "getQualifier", "qualifier"},
        {&BRXOGTemprature::type, "getType", "type"},
        {&BRXOGTemprature::value, "getValue", "value"},
        {&BRXOGTemprature::numOfDec, "getNumOfDec", "numOfDec"},
        {&BRXOGTemprature::sign, "getSign", "sign"},
    };
};

template <>
struct Segment<BRXOGDatetime> {
    static constexpr const char *javaClass = OGBD_KIT_PACKAGE "VEXOOGSegDatetime";
    // second and subsecond come after minute; createDATETIME fills them when not given.
    static constexpr Field<BRXOGDatetime> fields[] = {
        {&BRXOGDatetime::qualifier, "getQualifier", "qualifier"},
        {&BRXOGDatetime::year, "getYear", "year"},
        {&BRXOGDatetime::month, "getMonth", "month"},
        {&BRXOGDatetime::day, "getDay", "day"},
        {&BRXOGDatetime::hour, "getHour", "hour"},
        {&BRXOGDatetime::minute, "getMinute", "minute"},
        {&BRXOGDatetime::second, "getSecond", "second"},
        {&BRXOGDatetime::subsecond, "getSubsecond", "subsecond"},
        {&BRXOGDatetime::timezone, "getTimezone", "timezone"},
    };
};

template <>
struct Segment<BRXOGSender> {
    static constexpr const char *javaClass = OGBD_KIT_PACKAGE "VEXOOGSegSender";
    // The getters spell "ID" where the members spell "Id"; name keeps the member's spelling.
    static constexpr Field<BRXOGSender> fields[] = {
        {&BRXOGSender::logicalId, "getLogicalID", "logicalId"},
        {&BRXOGSender::component, "getComponent", "component"},
        {&BRXOGSender::task, "getTask", "task"},
        {&BRXOGSender::referenceId, "getReferenceID", "referenceId"},
        {&BRXOGSender::confirmation, "getConfirmation", "confirmation"},
        {&BRXOGSender::language, "getLanguage", "language"},
        {&BRXOGSender::codepage, "getCodePage", "codepage"},
        {&BRXOGSender::authId, "getAuthID", "authId"},
    };
};

template <>
struct Segment<BRXOGBSR> {
    // Holds the three texts the control area's first part is built from.
    static constexpr const char *javaClass = OGBD_KIT_PACKAGE "VEXOOGSegBSR";
    static constexpr Field<BRXOGBSR> fields[] = {
        {&BRXOGBSR::verb, "getVerb", "verb"},
        {&BRXOGBSR::noun, "getNoun", "noun"},
        {&BRXOGBSR::revision, "getRevision", "revision"},
    };
};

// Every record is its string fields and nothing else.
template <class Record>
inline constexpr std::size_t kFieldCount = std::size(Segment<Record>::fields);
// A member added to a record without a table entry, or an entry without a member, changes one side
// of the equation and fails here. A size check cannot see entries listed in the wrong order.
static_assert(sizeof(BRXOGAmount) == kFieldCount<BRXOGAmount> * sizeof(char *));
static_assert(sizeof(BRXOGOperAmt) == kFieldCount<BRXOGOperAmt> * sizeof(char *));
static_assert(sizeof(BRXOGQuantity) == kFieldCount<BRXOGQuantity> * sizeof(char *));
static_assert(sizeof(BRXOGTemprature) == kFieldCount<BRXOGTemprature> * sizeof(char *));
static_assert(sizeof(BRXOGDatetime) == kFieldCount<BRXOGDatetime> * sizeof(char *));
static_assert(sizeof(BRXOGSender) == kFieldCount<BRXOGSender> * sizeof(char *));
static_assert(sizeof(BRXOGBSR) == kFieldCount<BRXOGBSR> * sizeof(char *));

// A zero-filled record, or NULL when memory is short.
template <class Record>
Record *allocateRecord() {
    // makeRecord and deleteRecord rely on this zero filling to treat unset fields as NULL.
    return static_cast<Record *>(std::calloc(1, sizeof(Record)));
}

// Frees every field of the record, then the record. NULL is ignored.
template <class Record>
void deleteRecord(Record *record) {
    if (!record) return;
    // free ignores NULL, so fields that were never set are harmless; the record's table names
    // every field to free.
    for (const Field<Record> &field : Segment<Record>::fields) std::free(record->*field.member);
    // The record is freed only after its fields, which are read through it.
    std::free(record);
}

// The record functions of the function table, in its order.
BRXOGAmount *createAMOUNT(const char *qualifier, const char *type, const char *value,
                          const char *numOfDec, const char *sign, const char *currency,
                          const char *drCr);
// Splits value into digits, sign and places before building the record; NULL when value is NULL or
// memory is short.
BRXOGAmount *createAMOUNTFromValue(const char *qualifier, const char *type, const char *value,
                                   const char *currency, const char *drCr);
// A new signed decimal text that the caller frees with free(); NULL when the record or one of its
// number fields is NULL.
char *getAMOUNTValue(const BRXOGAmount *amount);
void deleteAMOUNT(BRXOGAmount *amount);
BRXOGDatetime *createDATETIME(const char *qualifier, const char *year, const char *month,
                              const char *day, const char *hour, const char *minute,
                              const char *second, const char *subsecond, const char *timezone);
void deleteDATETIME(BRXOGDatetime *datetime);
BRXOGOperAmt *createOPERAMT(const char *qualifier, const char *type, const char *value,
                            const char *numOfDec, const char *sign, const char *currency,
                            const char *uomValue, const char *uomNumOfDec, const char *uom);
// Splits both value and uomValue; the sign of uomValue is not kept.
BRXOGOperAmt *createOPERAMTFromValues(const char *qualifier, const char *type, const char *value,
                                      const char *currency, const char *uomValue, const char *uom);
char *getOPERAMTValue(const BRXOGOperAmt *operamt);
// Joins uomValue and uomNumOfDec with sign "+", as a new text the caller frees.
char *getOPERAMTUOMValue(const BRXOGOperAmt *operamt);
void deleteOPERAMT(BRXOGOperAmt *operamt);
BRXOGQuantity *createQUANTITY(const char *qualifier, const char *value, const char *numOfDec,
                              const char *sign, const char *uom);
BRXOGQuantity *createQUANTITYFromValue(const char *qualifier, const char *value, const char *uom);
char *getQUANTITYValue(const BRXOGQuantity *quantity);
void deleteQUANTITY(BRXOGQuantity *quantity);
// task, codepage and authId may be NULL; the other texts are required.
BRXOGSender *createSENDER(const char *logicalId, const char *component, const char *task,
                          const char *referenceId, const char *confirmation, const char *language,
                          const char *codepage, const char *authId);
void deleteSENDER(BRXOGSender *sender);
BRXOGTemprature *createTEMPRATURE(const char *qualifier, const char *type, const char *value,
                                  const char *numOfDec, const char *sign);
BRXOGTemprature *createTEMPRATUREFromValue(const char *qualifier, const char *type,
                                           const char *value);
char *getTEMPRATUREValue(const BRXOGTemprature *temprature);
void deleteTEMPRATURE(BRXOGTemprature *temprature);
BRXOGBSR *createBSR(const char *verb, const char *noun, const char *revision);
void deleteBSR(BRXOGBSR *bsr);
// Deep-copies the three records; a part that misses a required field is left NULL, while a failed
// allocation returns NULL.
BRXOGCntrolarea *createCNTROLAREA(const BRXOGBSR *bsr, const BRXOGSender *sender,
                                  const BRXOGDatetime *datetime);
// Frees the area and every part it holds; NULL is ignored.
void deleteCNTROLAREA(BRXOGCntrolarea *area);

}  // namespace ogbd
