/*
 * Builds, reads and frees segment records whose fields are separately allocated texts. Each create
 * function first checks that its required texts are non-NULL, then makeRecord copies them into a
 * zero-filled record in the order of Segment<Record>::fields. The FromValue variants first split
 * one signed decimal text into digits, sign and decimal places with parseValue, then call the
 * plain create function. The get functions join those three texts back with combineValue.
 * createCNTROLAREA deep-copies its three given parts through the same create functions, and
 * deleteCNTROLAREA frees what it built.
 */
#include "segment_records.h"

#include "value_text.h"

#include <initializer_list>

namespace ogbd {

namespace {

// Stops at the first NULL; an empty list gives true. Callers pass only their required fields, so
// optional ones may stay NULL.
bool allPresent(std::initializer_list<const char *> texts) {
    for (const char *text : texts) {
        if (!text) return false;
    }
    return true;
}

// A record holding copies of texts, one per field in field order (NULL stays NULL); NULL when
// memory is short, with nothing left allocated.
template <class Record, class... Texts>
Record *makeRecord(Texts... texts) {
    // values[index] is paired with fields in order, so a call with the wrong number of texts fails
    // to compile instead of reading past values.
    static_assert(sizeof...(Texts) == kFieldCount<Record>);
    // The record is zero-filled, so each field whose text is skipped stays NULL, and deleteRecord
    // can free the record at any point in the loop.
    Record *record = allocateRecord<Record>();
    if (!record) return nullptr;
    const char *values[] = {texts...};
    std::size_t index = 0;
    for (const Field<Record> &field : Segment<Record>::fields) {
        const char *text = values[index++];
        if (!text) continue;
        record->*field.member = fmstrdup(text);
        // A failed copy frees the fields copied so far and the record (later fields are still
        // NULL), so the caller gets NULL and nothing is leaked.
        if (!(record->*field.member)) {
            deleteRecord(record);
            return nullptr;
        }
    }
    return record;
}

// A signed decimal text split into the three texts of a segment. digits is NULL when memory
// was short.
class SplitValue {
public:
    // parseValue rewrites the copy in place: " -12.34 " is trimmed to "-12.34", '-' becomes sign
    // and is removed, the point sits at position 2 of "12.34" (length 5), so numDec is 5-2-1 =
    // "2", and digits ends as "1234".
    explicit SplitValue(const char *text) : digits(fmstrdup(text)) {
        // When the copy fails, sign and numDec keep "" and callers see digits NULL and return.
        if (digits) parseValue(digits, sign, numDec);
    }
    // Frees the copy on every return path of the FromValue functions; the record keeps its own
    // copies made by makeRecord.
    ~SplitValue() { std::free(digits); }
    // Copying is deleted so that two objects never free the same digits.
    SplitValue(const SplitValue &) = delete;
    SplitValue &operator=(const SplitValue &) = delete;

    char *digits;
    // Sized kValuePartSize because parseValue takes references to arrays of exactly that size.
    char sign[kValuePartSize] = "";
    char numDec[kValuePartSize] = "";
};

// What the constructors of the control area's parts require.
bool bsrComplete(const char *verb, const char *noun, const char *revision) {
    return allPresent({verb, noun, revision});
}
// task, codepage and authId are not required, so a sender may leave them NULL.
bool senderComplete(const char *logicalId, const char *component, const char *referenceId,
                    const char *confirmation, const char *language) {
    return allPresent({logicalId, component, referenceId, confirmation, language});
}
// second and subsecond are not required; createDATETIME fills defaults for them.
bool datetimeComplete(const char *qualifier, const char *year, const char *month, const char *day,
                      const char *hour, const char *minute, const char *timezone) {
    return allPresent({qualifier, year, month, day, hour, minute, timezone});
}

// Shared by the getters of records with value, sign and numOfDec fields. value "1234", sign "-",
// numOfDec "2" gives "-12.34", a new block the caller frees; NULL for a NULL record or field.
template <class Record>
char *signedValue(const Record *record) {
    if (!record || !record->value || !record->numOfDec || !record->sign) return nullptr;
    return combineValue(record->value, record->sign, record->numOfDec);
}

}  // namespace

BRXOGAmount *createAMOUNT(const char *qualifier, const char *type, const char *value,
                          const char *numOfDec, const char *sign, const char *currency,
                          const char *drCr) {
    // Every field of an amount is required; any NULL returns before anything is allocated.
    if (!allPresent({qualifier, type, value, numOfDec, sign, currency, drCr})) return nullptr;
    return makeRecord<BRXOGAmount>(qualifier, type, value, numOfDec, sign, currency, drCr);
}

// "5" splits into digits "5", sign "+" and numDec "0"; the other texts are checked by
// createAMOUNT.
BRXOGAmount *createAMOUNTFromValue(const char *qualifier, const char *type, const char *value,
                                   const char *currency, const char *drCr) {
    if (!value) return nullptr;
    SplitValue split(value);
    if (!split.digits) return nullptr;
    // split's buffers are freed when it leaves scope, after createAMOUNT has copied them.
    return createAMOUNT(qualifier, type, split.digits, split.numDec, split.sign, currency, drCr);
}

char *getAMOUNTValue(const BRXOGAmount *amount) { return signedValue(amount); }

void deleteAMOUNT(BRXOGAmount *amount) { deleteRecord(amount); }

BRXOGDatetime *createDATETIME(const char *qualifier, const char *year, const char *month,
                              const char *day, const char *hour, const char *minute,
                              const char *second, const char *subsecond, const char *timezone) {
    if (!datetimeComplete(qualifier, year, month, day, hour, minute, timezone)) return nullptr;
    // A NULL second becomes "00" and a NULL subsecond "0000", so a built datetime has every field
    // set.
    return makeRecord<BRXOGDatetime>(qualifier, year, month, day, hour, minute,
                                     second ? second : "00", subsecond ? subsecond : "0000",
                                     timezone);
}

void deleteDATETIME(BRXOGDatetime *datetime) { deleteRecord(datetime); }

BRXOGOperAmt *createOPERAMT(const char *qualifier, const char *type, const char *value,
                            const char *numOfDec, const char *sign, const char *currency,
                            const char *uomValue, const char *uomNumOfDec, const char *uom) {
    if (!allPresent({qualifier, type, value, numOfDec, sign, currency, uomValue, uomNumOfDec, uom}))
        return nullptr;
    return makeRecord<BRXOGOperAmt>(qualifier, type, value, numOfDec, sign, currency, uomValue,
                                    uomNumOfDec, uom);
}

BRXOGOperAmt *createOPERAMTFromValues(const char *qualifier, const char *type, const char *value,
                                      const char *currency, const char *uomValue, const char *uom) {
    // Both values are required here, as createOPERAMT requires their parts.
    if (!value || !uomValue) return nullptr;
    SplitValue amount(value);
    SplitValue perQuantity(uomValue);  // its sign is dropped
    if (!amount.digits || !perQuantity.digits) return nullptr;
    return createOPERAMT(qualifier, type, amount.digits, amount.numDec, amount.sign, currency,
                         perQuantity.digits, perQuantity.numDec, uom);
}

char *getOPERAMTValue(const BRXOGOperAmt *operamt) { return signedValue(operamt); }

char *getOPERAMTUOMValue(const BRXOGOperAmt *operamt) {
    if (!operamt || !operamt->uomValue || !operamt->uomNumOfDec) return nullptr;
    // The empty sign is read by combineValue as "+", so the result always starts with "+":
    // uomValue "25", uomNumOfDec "1" gives "+2.5".
    return combineValue(operamt->uomValue, "", operamt->uomNumOfDec);
}

void deleteOPERAMT(BRXOGOperAmt *operamt) { deleteRecord(operamt); }

BRXOGQuantity *createQUANTITY(const char *qualifier, const char *value, const char *numOfDec,
                              const char *sign, const char *uom) {
    if (!allPresent({qualifier, value, numOfDec, sign, uom})) return nullptr;
    return makeRecord<BRXOGQuantity>(qualifier, value, numOfDec, sign, uom);
}

BRXOGQuantity *createQUANTITYFromValue(const char *qualifier, const char *value, const char *uom) {
    if (!value) return nullptr;
    SplitValue split(value);
    if (!split.digits) return nullptr;
    return createQUANTITY(qualifier, split.digits, split.numDec, split.sign, uom);
}

char *getQUANTITYValue(const BRXOGQuantity *quantity) { return signedValue(quantity); }

void deleteQUANTITY(BRXOGQuantity *quantity) { deleteRecord(quantity); }

BRXOGSender *createSENDER(const char *logicalId, const char *component, const char *task,
                          const char *referenceId, const char *confirmation, const char *language,
                          const char *codepage, const char *authId) {
    // The optional sender fields are passed through and stay NULL when given as NULL.
    if (!senderComplete(logicalId, component, referenceId, confirmation, language)) return nullptr;
    return makeRecord<BRXOGSender>(logicalId, component, task, referenceId, confirmation, language,
                                   codepage, authId);
}

void deleteSENDER(BRXOGSender *sender) { deleteRecord(sender); }

BRXOGTemprature *createTEMPRATURE(const char *qualifier, const char *type, const char *value,
                                  const char *numOfDec, const char *sign) {
    if (!allPresent({qualifier, type, value, numOfDec, sign})) return nullptr;
    return makeRecord<BRXOGTemprature>(qualifier, type, value, numOfDec, sign);
}

BRXOGTemprature *createTEMPRATUREFromValue(const char *qualifier, const char *type,
                                           const char *value) {
    if (!value) return nullptr;
    SplitValue split(value);
    if (!split.digits) return nullptr;
    return createTEMPRATURE(qualifier, type, split.digits, split.numDec, split.sign);
}

char *getTEMPRATUREValue(const BRXOGTemprature *temprature) { return signedValue(temprature); }

void deleteTEMPRATURE(BRXOGTemprature *temprature) { deleteRecord(temprature); }

BRXOGBSR *createBSR(const char *verb, const char *noun, const char *revision) {
    if (!bsrComplete(verb, noun, revision)) return nullptr;
    return makeRecord<BRXOGBSR>(verb, noun, revision);
}

void deleteBSR(BRXOGBSR *bsr) { deleteRecord(bsr); }

// A given record that lacks a required field leaves its part NULL, as the part's constructor
// refuses it; a part that a complete record could not give means memory is short, and then
// nothing is returned.
BRXOGCntrolarea *createCNTROLAREA(const BRXOGBSR *bsr, const BRXOGSender *sender,
                                  const BRXOGDatetime *datetime) {
    // All three given records are required. The area is zero-filled, so each part stays NULL until
    // built and deleteCNTROLAREA can free a partly built area.
    if (!bsr || !sender || !datetime) return nullptr;
    auto *area = static_cast<BRXOGCntrolarea *>(std::calloc(1, sizeof(BRXOGCntrolarea)));
    if (!area) return nullptr;
    // Each part is a fresh copy; the given records stay the caller's.
    area->bsr = createBSR(bsr->verb, bsr->noun, bsr->revision);
    area->sender =
        createSENDER(sender->logicalId, sender->component, sender->task, sender->referenceId,
                     sender->confirmation, sender->language, sender->codepage, sender->authId);
    area->datetime = createDATETIME(datetime->qualifier, datetime->year, datetime->month,
                                    datetime->day, datetime->hour, datetime->minute,
                                    datetime->second, datetime->subsecond, datetime->timezone);
    // Separates a part refused for a missing required field, which is allowed and left NULL, from
    // a part that failed although complete. Example: a sender with NULL language gives
    // area->sender NULL and senderComplete false, so the area is returned without a sender.
    const bool partLost =
        (!area->bsr && bsrComplete(bsr->verb, bsr->noun, bsr->revision)) ||
        (!area->sender && senderComplete(sender->logicalId, sender->component, sender->referenceId,
                                         sender->confirmation, sender->language)) ||
        (!area->datetime &&
         datetimeComplete(datetime->qualifier, datetime->year, datetime->month, datetime->day,
                          datetime->hour, datetime->minute, datetime->timezone));
    if (partLost) {
        // Frees whichever parts were built, then the area.
        deleteCNTROLAREA(area);
        return nullptr;
    }
    return area;
}

// deleteRecord ignores NULL, so parts that were never built are skipped.
void deleteCNTROLAREA(BRXOGCntrolarea *area) {
    if (!area) return;
    deleteBSR(area->bsr);
    deleteSENDER(area->sender);
    deleteDATETIME(area->datetime);
    std::free(area);
}

}  // namespace ogbd
