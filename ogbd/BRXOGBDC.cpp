// BRXOGBDC: OAG business object documents for C programs, over the static methods of the Java
// class VEXOOGBDJ and the kit's Java segment classes.
//
// OGBD_STATIC_METHODS is the one list of the 44 static methods of VEXOOGBDJ in the order of the
// process-wide method table; OGBD_OPERATIONS is the one list of the 71 function pointers of
// struct BRXOGBDC. They expand into the method identifiers, the table the initialisation
// resolves, the function table and the checks that the public struct and the list agree.
#include "BRXOGBDC.h"

#include "frame.h"
#include "segment_records.h"

#include <cstddef>
#include <cstdlib>

#define OGBD_STRING "Ljava/lang/String;"
#define OGBD_OBJECT(name) "L" OGBD_KIT_PACKAGE name ";"
#define OGBD_DOCUMENT OGBD_OBJECT("VEXOCSRJ")
#define OGBD_BOD_CLASS OGBD_KIT_PACKAGE "VEXOOGBDJ"

// Signatures of the static methods, by shape.
#define OGBD_TAKES_SEGMENT(segment) "(" OGBD_DOCUMENT OGBD_OBJECT(segment) ")Z"
#define OGBD_READS(segment) "(" OGBD_DOCUMENT ")" OGBD_OBJECT(segment)
#define OGBD_READS_CHILD1(segment) "(" OGBD_DOCUMENT OGBD_STRING ")" OGBD_OBJECT(segment)
#define OGBD_READS_CHILD2(segment) "(" OGBD_DOCUMENT OGBD_STRING OGBD_STRING ")" OGBD_OBJECT(segment)
#define OGBD_ASKS(result) "(" OGBD_STRING ")" result
#define OGBD_CHANGES "(" OGBD_STRING OGBD_STRING ")" OGBD_STRING

// X(identifier, Java method, signature, name in the record of a failed lookup)
#define OGBD_STATIC_METHODS(X)                                                                      \
    X(addAMOUNT, addAMOUNT, OGBD_TAKES_SEGMENT("VEXOOGSegAmount"), addAMOUNT)                       \
    X(addBSR, addBSR, OGBD_TAKES_SEGMENT("VEXOOGSegBSR"), addBSR)                                   \
    X(addBSRWithFields, addBSR, "(" OGBD_DOCUMENT OGBD_STRING OGBD_STRING OGBD_STRING ")Z", addBSR) \
    X(addCNTROLAREA, addCNTROLAREA, OGBD_TAKES_SEGMENT("VEXOOGSegCntrolarea"), addCNTROLAREA)       \
    X(addDATETIME, addDATETIME, OGBD_TAKES_SEGMENT("VEXOOGSegDatetime"), addDATETIME)               \
    X(addOPERAMT, addOPERAMT, OGBD_TAKES_SEGMENT("VEXOOGSegOperAmt"), addOPERAMT)                   \
    X(addQUANTITY, addQUANTITY, OGBD_TAKES_SEGMENT("VEXOOGSegQuantity"), addQUANTITY)               \
    X(addSegment, addSegment, OGBD_TAKES_SEGMENT("VEXOOGSegment"), addSegment)                      \
    X(addSENDER, addSENDER, OGBD_TAKES_SEGMENT("VEXOOGSegSender"), addSENDER)                       \
    X(addTEMPRATURE, addTEMPRATURE, OGBD_TAKES_SEGMENT("VEXOOGSegTemprature"), addTEMPRATURE)       \
    X(getCnfDDAStatusLvl, getCnfDDAStatusLvl, OGBD_ASKS(OGBD_STRING), getCnfDDAStatusLvl)           \
    X(getConfirmation, getConfirmation, OGBD_ASKS("I"), getConfirmation)                            \
    X(getLogicalId, getLogicalId, OGBD_ASKS(OGBD_STRING), getLogicalId)                             \
    X(getReferenceId, getReferenceId, OGBD_ASKS(OGBD_STRING), getReferenceId)                       \
    X(getVerbNoun, getVerbNoun, OGBD_ASKS(OGBD_STRING), getVerbNoun)                                \
    X(getVerbNounRev, getVerbNounRev, OGBD_ASKS(OGBD_STRING), getVerbNounRev)                       \
    X(getGUID, getGUID, OGBD_ASKS(OGBD_STRING), getGUID)                                            \
    X(getAMOUNT, getAMOUNT, OGBD_READS("VEXOOGSegAmount"), getAMOUNT)                               \
    X(getChildAMOUNT, getAMOUNT, OGBD_READS_CHILD2("VEXOOGSegAmount"), getChildAMOUNT)              \
    X(getBSR, getBSR, OGBD_READS("VEXOOGSegBSR"), getBSR)                                           \
    X(getCNTROLAREA, getCNTROLAREA, OGBD_READS("VEXOOGSegCntrolarea"), getCNTROLAREA)               \
    X(getDATETIME, getDATETIME, OGBD_READS("VEXOOGSegDatetime"), getDATETIME)                       \
    X(getChildDATETIME, getDATETIME, OGBD_READS_CHILD1("VEXOOGSegDatetime"), getChildDATETIME)      \
    X(getOPERAMT, getOPERAMT, OGBD_READS("VEXOOGSegOperAmt"), getOPERAMT)                           \
    X(getSegmentElement, getSegmentElement,                                                         \
      "(" OGBD_DOCUMENT OGBD_STRING OGBD_STRING OGBD_STRING OGBD_STRING "I)Z", getSegmentElement)   \
    X(getChildOPERAMT, getOPERAMT, OGBD_READS_CHILD2("VEXOOGSegOperAmt"), getOPERAMT)               \
    X(getQUANTITY, getQUANTITY, OGBD_READS("VEXOOGSegQuantity"), getQUANTITY)                       \
    X(getChildQUANTITY, getQUANTITY, OGBD_READS_CHILD1("VEXOOGSegQuantity"), getChildQUANTITY)      \
    X(getSENDER, getSENDER, OGBD_READS("VEXOOGSegSender"), getSENDER)                               \
    X(getTEMPRATURE, getTEMPRATURE, OGBD_READS("VEXOOGSegTemprature"), getTEMPRATURE)               \
    X(getChildTEMPRATURE, getTEMPRATURE, OGBD_READS_CHILD2("VEXOOGSegTemprature"),                  \
      getChildTEMPRATURE)                                                                           \
    X(isCnfDDAStatusLvlError, isCnfDDAStatusLvlError, OGBD_ASKS("Z"), isCnfDDAStatusLvlError)       \
    X(isOAGBOD, isOAGBOD, OGBD_ASKS("Z"), isOAGBOD)                                                 \
    X(setConfirmation, setConfirmation, OGBD_CHANGES, setConfirmation)                              \
    X(setLogicalId, setLogicalId, OGBD_CHANGES, setLogicalId)                                       \
    X(setAMOUNT, setAMOUNT, OGBD_TAKES_SEGMENT("VEXOOGSegAmount"), setAMOUNT)                       \
    X(setBSR, setBSR, OGBD_TAKES_SEGMENT("VEXOOGSegBSR"), setBSR)                                   \
    X(setCNTROLAREA, setCNTROLAREA, OGBD_TAKES_SEGMENT("VEXOOGSegCntrolarea"), setCNTROLAREA)       \
    X(setDATETIME, setDATETIME, OGBD_TAKES_SEGMENT("VEXOOGSegDatetime"), setDATETIME)               \
    X(setOPERAMT, setOPERAMT, OGBD_TAKES_SEGMENT("VEXOOGSegOperAmt"), setOPERAMT)                   \
    X(setQUANTITY, setQUANTITY, OGBD_TAKES_SEGMENT("VEXOOGSegQuantity"), setQUANTITY)               \
    X(setSegment, setSegment, OGBD_TAKES_SEGMENT("VEXOOGSegment"), setSegment)                      \
    X(setSENDER, setSENDER, OGBD_TAKES_SEGMENT("VEXOOGSegSender"), setSENDER)                       \
    X(setTEMPRATURE, setTEMPRATURE, OGBD_TAKES_SEGMENT("VEXOOGSegTemprature"), setTEMPRATURE)

// The record functions of the function table, in its order (entries 45 to 71 but 50 and 51).
#define OGBD_RECORD_FUNCTIONS(X)                                                                    \
    X(createAMOUNT) X(createAMOUNTFromValue) X(getAMOUNTValue) X(deleteAMOUNT) X(createDATETIME)    \
    X(deleteDATETIME) X(createOPERAMT) X(createOPERAMTFromValues) X(getOPERAMTValue)                \
    X(getOPERAMTUOMValue) X(deleteOPERAMT) X(createQUANTITY) X(createQUANTITYFromValue)             \
    X(getQUANTITYValue) X(deleteQUANTITY) X(createSENDER) X(deleteSENDER) X(createTEMPRATURE)       \
    X(createTEMPRATUREFromValue) X(getTEMPRATUREValue) X(deleteTEMPRATURE) X(createBSR)             \
    X(deleteBSR) X(createCNTROLAREA) X(deleteCNTROLAREA)

namespace {

enum StaticMethodId : int {
#define OGBD_ID(id, javaName, signature, errorName) k_##id,
    OGBD_STATIC_METHODS(OGBD_ID)
#undef OGBD_ID
    kStaticMethodCount
};
static_assert(kStaticMethodCount == 44);

struct BodMethodTable {
    frame::MethodTableHeader header;
    jmethodID ids[kStaticMethodCount];
};
static_assert(sizeof(BodMethodTable) == 47 * sizeof(void *));

constexpr frame::JavaMethod kStaticMethods[kStaticMethodCount] = {
#define OGBD_JAVA_METHOD(id, javaName, signature, errorName) {#javaName, signature, true, {}, #errorName},
    OGBD_STATIC_METHODS(OGBD_JAVA_METHOD)
#undef OGBD_JAVA_METHOD
};

constexpr frame::TableLayout kTableLayout = {
    "init_ogbdC2ogbdJ",
    OGBD_KIT_PACKAGE "BRXOGBDINIT",
    OGBD_BOD_CLASS,
    "Getting Java class ",
    kStaticMethods,
    sizeof(BodMethodTable),
    offsetof(BodMethodTable, ids),
};

frame::ObjectHeader &headerOf(BRXOGBDC *obj) { return *reinterpret_cast<frame::ObjectHeader *>(obj); }

void BRXOGBDC_delete(BRXOGBDC *obj) {
    frame::RoutineTrace trace("BRXOGBDC_delete");
    if (!obj) return;
    frame::releaseRuntime(headerOf(obj),
                          "BRXOGBDC::BRXOGBDC_delete: f->fmrtInternalFlag <%d>, deleting FMRT");
    std::free(obj);
    trace.leaving();
}

// Stores the table and fills the 71 function pointers.
void setBRXOGBDC(BRXOGBDC *obj, void *table) {
    frame::RoutineTrace trace("setBRXOGBDC");
    if (!obj || !table) {
        frame::trace(frame::kDetail, "BRXOGBDC::setBRXOGBDC: NULL parameter.");
        return;
    }
    obj->record = table;
    obj->BRXOGBDC_delete = BRXOGBDC_delete;
#define OGBD_SET_RECORD_FUNCTION(name) obj->name = ogbd::name;
    OGBD_RECORD_FUNCTIONS(OGBD_SET_RECORD_FUNCTION)
#undef OGBD_SET_RECORD_FUNCTION
    trace.leaving();
}

BRXOGBDC *createBod(BRXRT fmrt) {
    frame::RoutineTrace trace("BRXOGBDC_create");
    frame::ObjectHeader header{};
    if (!frame::takeRuntime(header, fmrt, "BRXOGBDC_create")) return nullptr;
    JNIEnv *env = nullptr;
    auto *obj = frame::initialise(kTableLayout, header.fmrt, &env)
                    ? static_cast<BRXOGBDC *>(std::calloc(1, sizeof(BRXOGBDC)))
                    : nullptr;
    if (!obj) {
        frame::releaseRuntime(header, nullptr);
        return nullptr;
    }
    obj->fmrtInternalFlag = header.fmrtInternalFlag;
    obj->env = env;
    setBRXOGBDC(obj, frame::methodTable.load(std::memory_order_acquire));
    obj->fmrt = header.fmrt;
    trace.leaving();
    return obj;
}

}  // namespace

extern "C" {

BRX_EXPORT BRXOGBDC *BRXOGBDC_create(BRXRT fmrt) { return createBod(fmrt); }

BRX_EXPORT const char *BRXOGBDC_version(int detail) { return frame::version(detail); }

BRX_EXPORT int BRXOGBDC_setDebug(int level) { return frame::setDebug(level); }

}  // extern "C"
