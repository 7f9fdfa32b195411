// BRXOGBDC: OAG business object documents for C programs, over the static methods of the Java
// class VEXOOGBDJ and the kit's Java segment classes.
//
// OGBD_STATIC_METHODS is the one list of the 44 static methods of VEXOOGBDJ in the order of the
// process-wide method table, each with the kind of its call; OGBD_OPERATIONS is the one list of
// the 71 function pointers of struct BRXOGBDC, each with its shape. They expand into the method
// identifiers, the table the initialisation resolves, the function table and the checks that
// the public struct and the lists agree.
#include "BRXOGBDC.h"

#include "frame.h"
#include "operation.h"
#include "segment_java.h"
#include "segment_records.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

using frame::DocumentArg;
using frame::Int;
using frame::IntArg;
using frame::LocalRef;
using frame::NullableStringArg;
using frame::StringArg;
using frame::Text;
using frame::Truth;
using frame::TruthOr;
using ogbd::Blame;
using ogbd::BuildTexts;
using ogbd::SegmentCall;

constexpr const char *kBodClass = OGBD_KIT_PACKAGE "VEXOOGBDJ";
constexpr const char *kControlAreaClass = OGBD_KIT_PACKAGE "VEXOOGSegCntrolarea";
constexpr const char *kDatetimeClass = OGBD_KIT_PACKAGE "VEXOOGSegDatetime";

// ---- Kinds of the static calls ---------------------------------------------------------------

// The Java class a record stands for, and the common segment type of addSegment and setSegment.
struct AnySegment;
template <class Record>
struct SegmentClass {
    static constexpr const char *path = ogbd::Segment<Record>::javaClass;
};
template <>
struct SegmentClass<BRXOGCntrolarea> {
    static constexpr const char *path = kControlAreaClass;
};
template <>
struct SegmentClass<AnySegment> {
    static constexpr const char *path = OGBD_KIT_PACKAGE "VEXOOGSegment";
};

// A segment object as a Java argument: only its place in the signature, since the add and set
// operations build it themselves.
template <class Record>
struct SegmentArg {
    static constexpr std::string_view code = "L%s;";
    static constexpr const char *fill = SegmentClass<Record>::path;
};
template <class Record>
using Takes = TruthOr<-1, DocumentArg, SegmentArg<Record>>;

// A segment object read back into a new record; a null object (no such segment) gives NULL
// without a record and without the leaving line.
template <class Record>
struct RecordResult : frame::ObjectCall {
    using Result = Record *;
    static constexpr std::string_view code = "L%s;";
    static constexpr const char *fill = SegmentClass<Record>::path;
    static constexpr Result failure = nullptr;
    static Result finish(frame::CallContext &context, jobject result) {
        LocalRef<jobject> segment(context.env, result);
        if (!segment) return nullptr;
        const SegmentCall call{context.fmrt, context.env, context.call.operation(),
                               context.call.function()};
        Result record = read(call, segment.get());
        if (record) context.call.leaving();
        return record;
    }
    static Result read(const SegmentCall &call, jobject segment) {
        return ogbd::readSegmentObject<Record>(call, segment);
    }
};

// One part of a control area, read through the area's method: false after one error record
// when the part cannot be had; its getters fail one by one as for any segment.
template <class Part>
bool readPart(const SegmentCall &call, jclass areaClass, jobject area, const char *method,
              Part *&slot) {
    char signature[frame::kSignatureBufferSize];
    std::snprintf(signature, sizeof signature, "()L%s;", ogbd::Segment<Part>::javaClass);
    jmethodID id = ogbd::findMethod(call, areaClass, kControlAreaClass, method, signature,
                                    {nullptr, nullptr}, method);
    if (!id) return false;
    LocalRef<jobject> part(call.env, call.env->CallObjectMethod(area, id));
    if (call.env->ExceptionCheck()) {
        frame::recordFailure(
            call.fmrt, call.env, call.operation, call.function,
            {frame::Failure::InstanceCall, method, kControlAreaClass, nullptr, " Java Exception"},
            __LINE__);
        return false;
    }
    LocalRef<jclass> partClass(call.env, part ? call.env->GetObjectClass(part.get()) : nullptr);
    if (!partClass) {
        ogbd::recordBlamed(call, {nullptr, nullptr}, frame::Failure::ClassNotFound, nullptr,
                           ogbd::Segment<Part>::javaClass, __LINE__);
        return false;
    }
    slot = ogbd::readSegment<Part>(call, partClass.get(), part.get());
    return slot != nullptr;
}

// A control area read back with its three parts; NULL, with what was read freed, when a part
// cannot be had.
template <>
BRXOGCntrolarea *RecordResult<BRXOGCntrolarea>::read(const SegmentCall &call, jobject area) {
    LocalRef<jclass> areaClass(call.env, call.env->GetObjectClass(area));
    if (!areaClass) {
        ogbd::recordBlamed(call, {nullptr, nullptr}, frame::Failure::ClassNotFound, nullptr,
                           kControlAreaClass, __LINE__);
        return nullptr;
    }
    auto *record = static_cast<BRXOGCntrolarea *>(std::calloc(1, sizeof(BRXOGCntrolarea)));
    if (!record) return nullptr;
    if (readPart(call, areaClass.get(), area, "getBSR", record->bsr) &&
        readPart(call, areaClass.get(), area, "getSender", record->sender) &&
        readPart(call, areaClass.get(), area, "getDatetime", record->datetime)) {
        return record;
    }
    ogbd::deleteCNTROLAREA(record);
    return nullptr;
}

template <class Record, class... Selectors>
using Read = frame::Kind<RecordResult<Record>, DocumentArg, Selectors...>;

// X(identifier, Java method, name in the record of a failed lookup, kind of the call)
#define OGBD_STATIC_METHODS(X)                                                                     \
    X(addAMOUNT, addAMOUNT, addAMOUNT, Takes<BRXOGAmount>)                                         \
    X(addBSR, addBSR, addBSR, Takes<BRXOGBSR>)                                                     \
    X(addBSRWithFields, addBSR, addBSR, TruthOr<-1, DocumentArg, StringArg, StringArg, StringArg>) \
    X(addCNTROLAREA, addCNTROLAREA, addCNTROLAREA, Takes<BRXOGCntrolarea>)                         \
    X(addDATETIME, addDATETIME, addDATETIME, Takes<BRXOGDatetime>)                                 \
    X(addOPERAMT, addOPERAMT, addOPERAMT, Takes<BRXOGOperAmt>)                                     \
    X(addQUANTITY, addQUANTITY, addQUANTITY, Takes<BRXOGQuantity>)                                 \
    X(addSegment, addSegment, addSegment, Takes<AnySegment>)                                       \
    X(addSENDER, addSENDER, addSENDER, Takes<BRXOGSender>)                                         \
    X(addTEMPRATURE, addTEMPRATURE, addTEMPRATURE, Takes<BRXOGTemprature>)                         \
    X(getCnfDDAStatusLvl, getCnfDDAStatusLvl, getCnfDDAStatusLvl, Text<StringArg>)                 \
    X(getConfirmation, getConfirmation, getConfirmation, Int<StringArg>)                           \
    X(getLogicalId, getLogicalId, getLogicalId, Text<StringArg>)                                   \
    X(getReferenceId, getReferenceId, getReferenceId, Text<StringArg>)                             \
    X(getVerbNoun, getVerbNoun, getVerbNoun, Text<StringArg>)                                      \
    X(getVerbNounRev, getVerbNounRev, getVerbNounRev, Text<StringArg>)                             \
    X(getGUID, getGUID, getGUID, Text<StringArg>)                                                  \
    X(getAMOUNT, getAMOUNT, getAMOUNT, Read<BRXOGAmount>)                                          \
    X(getChildAMOUNT, getAMOUNT, getChildAMOUNT, Read<BRXOGAmount, StringArg, StringArg>)          \
    X(getBSR, getBSR, getBSR, Read<BRXOGBSR>)                                                      \
    X(getCNTROLAREA, getCNTROLAREA, getCNTROLAREA, Read<BRXOGCntrolarea>)                          \
    X(getDATETIME, getDATETIME, getDATETIME, Read<BRXOGDatetime>)                                  \
    X(getChildDATETIME, getDATETIME, getChildDATETIME, Read<BRXOGDatetime, StringArg>)             \
    X(getOPERAMT, getOPERAMT, getOPERAMT, Read<BRXOGOperAmt>)                                      \
    X(getSegmentElement, getSegmentElement, getSegmentElement,                                     \
      TruthOr<-1, DocumentArg, StringArg, StringArg, StringArg, StringArg, IntArg>)                \
    X(getChildOPERAMT, getOPERAMT, getOPERAMT,                                                     \
      Read<BRXOGOperAmt, NullableStringArg, NullableStringArg>)                                    \
    X(getQUANTITY, getQUANTITY, getQUANTITY, Read<BRXOGQuantity>)                                  \
    X(getChildQUANTITY, getQUANTITY, getChildQUANTITY, Read<BRXOGQuantity, NullableStringArg>)     \
    X(getSENDER, getSENDER, getSENDER, Read<BRXOGSender>)                                          \
    X(getTEMPRATURE, getTEMPRATURE, getTEMPRATURE, Read<BRXOGTemprature>)                          \
    X(getChildTEMPRATURE, getTEMPRATURE, getChildTEMPRATURE,                                       \
      Read<BRXOGTemprature, NullableStringArg, NullableStringArg>)                                 \
    X(isCnfDDAStatusLvlError, isCnfDDAStatusLvlError, isCnfDDAStatusLvlError,                      \
      TruthOr<-1, StringArg>)                                                                      \
    X(isOAGBOD, isOAGBOD, isOAGBOD, Truth<StringArg>)                                              \
    X(setConfirmation, setConfirmation, setConfirmation, Text<StringArg, StringArg>)               \
    X(setLogicalId, setLogicalId, setLogicalId, Text<StringArg, StringArg>)                        \
    X(setAMOUNT, setAMOUNT, setAMOUNT, Takes<BRXOGAmount>)                                         \
    X(setBSR, setBSR, setBSR, Takes<BRXOGBSR>)                                                     \
    X(setCNTROLAREA, setCNTROLAREA, setCNTROLAREA, Takes<BRXOGCntrolarea>)                         \
    X(setDATETIME, setDATETIME, setDATETIME, Takes<BRXOGDatetime>)                                 \
    X(setOPERAMT, setOPERAMT, setOPERAMT, Takes<BRXOGOperAmt>)                                     \
    X(setQUANTITY, setQUANTITY, setQUANTITY, Takes<BRXOGQuantity>)                                 \
    X(setSegment, setSegment, setSegment, Takes<AnySegment>)                                       \
    X(setSENDER, setSENDER, setSENDER, Takes<BRXOGSender>)                                         \
    X(setTEMPRATURE, setTEMPRATURE, setTEMPRATURE, Takes<BRXOGTemprature>)

enum StaticMethodId : std::size_t {
#define OGBD_ID(id, javaName, errorName, ...) k_##id,
    OGBD_STATIC_METHODS(OGBD_ID)
#undef OGBD_ID
        kStaticMethodCount
};
static_assert(kStaticMethodCount == 44);

using BodBinding = frame::StaticBinding<BRXOGBDC, kStaticMethodCount>;
static_assert(sizeof(BodBinding::Layout::Table) == 47 * sizeof(void *));

// The kind of each static method's call, by identifier.
template <StaticMethodId Id>
struct KindOf;
#define OGBD_KIND(id, javaName, errorName, ...) \
    template <>                                 \
    struct KindOf<k_##id> {                     \
        using type = __VA_ARGS__;               \
    };
OGBD_STATIC_METHODS(OGBD_KIND)
#undef OGBD_KIND

constexpr frame::JavaMethod kStaticMethods[kStaticMethodCount] = {
#define OGBD_JAVA_METHOD(id, javaName, errorName, ...)         \
    {#javaName, KindOf<k_##id>::type::signatureTemplate, true, \
     KindOf<k_##id>::type::templateFills, #errorName},
    OGBD_STATIC_METHODS(OGBD_JAVA_METHOD)
#undef OGBD_JAVA_METHOD
};

constexpr frame::TableLayout kTableLayout = {
    "init_ogbdC2ogbdJ",
    OGBD_KIT_PACKAGE "BRXOGBDINIT",
    kBodClass,
    "Getting Java class ",
    kStaticMethods,
    sizeof(BodBinding::Layout::Table),
    offsetof(BodBinding::Layout::Table, ids),
};

// ---- Add and set: a record built into a Java segment object ---------------------------------

// What an add or set operation writes besides its calls: its build texts, whether it traces
// fMoveCursor, and whether it prints its result at every debug level.
template <class BuildTextsType>
struct WriteTexts {
    BuildTextsType build;
    bool tracesCursor = false;
    bool printsResult = false;
};

// A control area is built from three part objects and then its own: the BSR and SENDER parts
// blame their failures as first says, the DATETIME part and the area's own constructor as last.
struct AreaBuildTexts {
    const char *instantiating;
    BuildTexts first;
    BuildTexts last;
};

LocalRef<jobject> buildSegment(const SegmentCall &call, const BRXOGCntrolarea &area,
                               const AreaBuildTexts &texts, const frame::TextPlace &place) {
    JNIEnv *env = call.env;
    frame::trace(frame::kDetail, "%s%s<%s>", texts.instantiating, "Instantiating Java class ",
                 kControlAreaClass);
    LocalRef<jobject> none(env, nullptr);
    LocalRef<jobject> bsr =
        ogbd::buildSegment(call, *area.bsr, texts.first, {place.parameter, nullptr, "bsr"});
    if (!bsr) return none;
    LocalRef<jobject> sender =
        ogbd::buildSegment(call, *area.sender, texts.first, {place.parameter, nullptr, "sender"});
    if (!sender) return none;
    LocalRef<jobject> datetime = ogbd::buildSegment(call, *area.datetime, texts.last,
                                                    {place.parameter, nullptr, "datetime"});
    if (!datetime) return none;
    const BuildTexts own = {nullptr, texts.last.classMissing, texts.last.constructorMissing,
                            texts.last.construction};
    LocalRef<jclass> cls = ogbd::findSegmentClass(call, kControlAreaClass, own);
    if (!cls) return none;
    char signature[frame::kSignatureBufferSize];
    std::snprintf(signature, sizeof signature, "(L%s;L%s;L%s;)V",
                  ogbd::Segment<BRXOGBSR>::javaClass, ogbd::Segment<BRXOGSender>::javaClass,
                  kDatetimeClass);
    jmethodID constructor = ogbd::findMethod(call, cls.get(), kControlAreaClass, "<init>",
                                             signature, own.constructorMissing, "<init>");
    if (!constructor) return none;
    LocalRef<jobject> object(
        env, env->NewObject(cls.get(), constructor, bsr.get(), sender.get(), datetime.get()));
    if (!object) {
        ogbd::recordBlamed(call, own.construction, frame::Failure::Construction, nullptr,
                           kControlAreaClass, __LINE__);
    }
    return object;
}

template <class Record>
bool refusesParts(const Record &) {
    return false;
}
template <>
bool refusesParts(const BRXOGCntrolarea &area) {
    return !area.bsr || !area.sender || !area.datetime;
}

// One add or set operation: reads fMoveCursor, builds the segment object from the record and
// hands it with the document to the operation's own static method, or to the generic one
// (addSegment, setSegment) when fMoveCursor is 1. 1 or 0 as Java answered, -1 on failure.
template <StaticMethodId Generic, class Record, const frame::Use &Use, const auto &Texts>
struct Write {
    static int run(BRXOGBDC *obj, BRXCSRC doc, const Record *record, ...) {
        va_list rest;
        va_start(rest, record);
        const int fMoveCursor = va_arg(rest, int);
        va_end(rest);
        const StaticMethodId method =
            fMoveCursor == 1 ? Generic : static_cast<StaticMethodId>(Use.entry);
        const char *javaMethod = kStaticMethods[method].name;
        frame::JavaCall call({Use.operation, javaMethod, Use.operation}, frame::kBinding.callClass,
                             true);
        if (Texts.tracesCursor) {
            frame::trace(frame::kBasic, "%s%s: fMoveCursor=%d", frame::kBinding.tracePrefix,
                         Use.operation, fMoveCursor);
        }
        if (!obj || DocumentArg::refuses(doc) || !record || refusesParts(*record)) return -1;

        const auto &header = *reinterpret_cast<const frame::ObjectHeader *>(obj);
        const auto &table = *static_cast<const BodBinding::Layout::Table *>(header.record);
        JNIEnv *env = header.env;
        using ogbd::buildSegment;  // plain records; a control area has its own above
        LocalRef<jobject> segment = buildSegment(
            SegmentCall{header.fmrt, env, Use.operation, Use.operation}, *record, Texts.build, {3});
        if (!segment) return -1;
        const int result = frame::cBoolean(env->CallStaticBooleanMethod(
            table.header.javaClass, table.ids[method], doc->record->document, segment.get()));
        call.returned();
        if (call.threw(header.fmrt, env)) return -1;
        call.leaving();
        if (Texts.printsResult)
            std::printf("%s%s:1<%d>\n", frame::kBinding.tracePrefix, Use.operation, result);
        return result;
    }
};
template <class Record, const frame::Use &Use, const auto &Texts>
using Add = Write<k_addSegment, Record, Use, Texts>;
template <class Record, const frame::Use &Use, const auto &Texts>
using Set = Write<k_setSegment, Record, Use, Texts>;

// The texts of the add and set operations. Most blame a missing class or constructor on the
// segment class rather than on the operation.
constexpr Blame own(const char *function) { return {nullptr, function}; }

constexpr WriteTexts<BuildTexts> segmentTexts(const char *instantiating, const char *classWho,
                                              const char *classFunction, const char *constructorWho,
                                              const char *constructorFunction) {
    return {{instantiating,
             {classWho, classFunction},
             {constructorWho, constructorFunction},
             own(nullptr)}};
}

constexpr WriteTexts<BuildTexts> kAddAmountTexts = {
    {"BRXOGBDC::addAMOUNT: ", own("addAMOUNT"), own("addAmount"), own(nullptr)}, true};
constexpr WriteTexts<BuildTexts> kSetAmountTexts = {
    {"BRXOGBDC::setAMOUNT: ", own("setAMOUNT"), own("setAmount"), own(nullptr)}};
constexpr WriteTexts<BuildTexts> kAddBsrTexts = {
    {"BRXOGBDC::addBSR: ", own(nullptr), own(nullptr), own(nullptr)}};
constexpr WriteTexts<BuildTexts> kSetBsrTexts = {{"BRXOGBDC::setBSR: ",
                                                  own(nullptr),
                                                  {"BRXOGBDC::setdBSR", nullptr},
                                                  {"BRXOGBDC::asetBSR", nullptr}}};

#define OGBD_SEGMENT_TEXTS(Name, Class, ClassInRecords, ClassInConstructorRecords)   \
    constexpr auto kAdd##Name##Texts =                                               \
        segmentTexts("BRXOGBDC::init" #Class ": ", ClassInRecords, "add" #Name,      \
                     #ClassInConstructorRecords, "init" #ClassInConstructorRecords); \
    constexpr auto kSet##Name##Texts =                                               \
        segmentTexts("BRXOGBDC::init" #Class ": ", ClassInRecords, "set" #Name,      \
                     #ClassInConstructorRecords, "init" #ClassInConstructorRecords);
OGBD_SEGMENT_TEXTS(DATETIME, VEXOOGSegDatetime, "VEXOOGSegDatetime", VEXOOGSegDateTime)
OGBD_SEGMENT_TEXTS(OPERAMT, VEXOOGSegOperAmt, "VEXOOGSegOperAmt", VEXOOGSegOperAmt)
OGBD_SEGMENT_TEXTS(QUANTITY, VEXOOGSegQuantity, "BRXOGQuantity", VEXOOGSegQuantity)
OGBD_SEGMENT_TEXTS(SENDER, VEXOOGSegSender, "VEXOOGSegSender", VEXOOGSegSender)
OGBD_SEGMENT_TEXTS(TEMPRATURE, VEXOOGSegTemprature, "VEXOOGSegTemprature", VEXOOGSegTemprature)
#undef OGBD_SEGMENT_TEXTS

constexpr WriteTexts<AreaBuildTexts> kAddAreaTexts = {
    {"BRXOGBDC::addCNTROLAREA: ",
     {nullptr, own(nullptr), own(nullptr), own(nullptr)},
     {nullptr, own(nullptr), own(nullptr), own(nullptr)}},
    false,
    true};
constexpr WriteTexts<AreaBuildTexts> kSetAreaTexts = {
    {"BRXOGBDC::setCNTROLAREA: ",
     {nullptr, own(nullptr), own(nullptr), own(nullptr)},
     {nullptr, own(nullptr), {"BRXOGBDC::asetCNTROLAREA", nullptr}, own(nullptr)}}};

// ---- Date-time operations -------------------------------------------------------------------

constexpr BuildTexts datetimeTexts(const char *function, Blame construction) {
    return {"BRXOGBDC::initVEXOOGSegDatetime: ",
            {"VEXOOGSegDatetime", function},
            {"VEXOOGSegDateTime", "initVEXOOGSegDateTime"},
            construction};
}

const frame::ObjectHeader &headerOf(const BRXOGBDC *obj) {
    return *reinterpret_cast<const frame::ObjectHeader *>(obj);
}

// Reads the date-time object a date-time operation received into a new record.
BRXOGDatetime *readDatetime(const SegmentCall &call, const frame::JavaCall &javaCall,
                            jobject datetime) {
    if (!datetime) return nullptr;
    BRXOGDatetime *record = ogbd::readSegmentObject<BRXOGDatetime>(call, datetime);
    if (record) javaCall.leaving();
    return record;
}

BRXOGDatetime *BRXDTTMC_createCurrent(BRXOGBDC *obj, const char *qualifier) {
    constexpr const char *operation = "BRXDTTMC_createCurrent";
    frame::JavaCall javaCall({operation, "setToCurrentTime", operation}, frame::kBinding.callClass,
                             false);
    if (!obj || !qualifier) return nullptr;
    const SegmentCall call{headerOf(obj).fmrt, headerOf(obj).env, operation, operation};
    JNIEnv *env = call.env;
    const BuildTexts texts = datetimeTexts(operation, own(nullptr));
    LocalRef<jclass> cls = ogbd::findSegmentClass(call, kDatetimeClass, texts);
    if (!cls) return nullptr;
    jmethodID constructor =
        ogbd::findMethod(call, cls.get(), kDatetimeClass, "<init>", "(Ljava/lang/String;)V",
                         texts.constructorMissing, "<init>");
    if (!constructor) return nullptr;
    const frame::JavaStrings<1> qualifierText(
        call.textOwner(), env, [&](std::size_t) { return qualifier; },
        [](std::size_t) { return frame::TextPlace{2}; });
    if (qualifierText.refused()) return nullptr;
    LocalRef<jobject> object(
        env, qualifierText.failed()
                 ? nullptr
                 : env->NewObjectA(cls.get(), constructor, qualifierText.arguments()));
    if (!object) {
        ogbd::recordBlamed(call, texts.construction, frame::Failure::Construction, nullptr,
                           kDatetimeClass, __LINE__);
        return nullptr;
    }
    char signature[frame::kSignatureBufferSize];
    std::snprintf(signature, sizeof signature, "()L%s;", kDatetimeClass);
    jmethodID setToCurrentTime =
        ogbd::findMethod(call, cls.get(), kDatetimeClass, "setToCurrentTime", signature,
                         texts.constructorMissing, operation);
    if (!setToCurrentTime) return nullptr;
    LocalRef<jobject> current(env, env->CallObjectMethod(object.get(), setToCurrentTime));
    javaCall.returned();
    if (env->ExceptionCheck()) {
        ogbd::recordBlamed(call, own(nullptr), frame::Failure::StaticCall, operation, kBodClass,
                           __LINE__);
        return nullptr;
    }
    return readDatetime(call, javaCall, current.get());
}

BRXOGDatetime *BRXDTTMC_createDatetime(BRXOGBDC *obj, const char *str1, const char *str2,
                                       const char *str3) {
    constexpr const char *operation = "BRXDTTMC_createDatetime";
    frame::JavaCall javaCall({operation, "createDatetime", operation}, frame::kBinding.callClass,
                             true);
    if (!obj || !str1 || !str2 || !str3) return nullptr;
    const SegmentCall call{headerOf(obj).fmrt, headerOf(obj).env, operation, operation};
    JNIEnv *env = call.env;
    const BuildTexts texts = datetimeTexts("createDatetime", own(nullptr));
    LocalRef<jclass> cls = ogbd::findSegmentClass(call, kDatetimeClass, texts);
    if (!cls) return nullptr;
    char signature[frame::kSignatureBufferSize];
    std::snprintf(signature, sizeof signature,
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)L%s;", kDatetimeClass);
    jmethodID createDatetime = env->GetStaticMethodID(cls.get(), "createDatetime", signature);
    if (!createDatetime) {
        ogbd::recordBlamed(call, texts.constructorMissing, frame::Failure::MethodNotFound,
                           "createDatetime", kDatetimeClass, __LINE__);
        return nullptr;
    }
    const char *const arguments[] = {str1, str2, str3};
    const frame::JavaStrings<3> strings(
        call.textOwner(), env, [&](std::size_t i) { return arguments[i]; },
        [](std::size_t i) { return frame::TextPlace{static_cast<int>(i) + 2}; });
    if (strings.refused()) return nullptr;
    LocalRef<jobject> made(
        env, strings.failed() ? nullptr
                              : env->CallStaticObjectMethod(cls.get(), createDatetime, strings[0],
                                                            strings[1], strings[2]));
    javaCall.returned();
    if (env->ExceptionCheck()) {
        ogbd::recordBlamed(call, own(nullptr), frame::Failure::StaticCall, "create_Datetime",
                           kBodClass, __LINE__);
        return nullptr;
    }
    return readDatetime(call, javaCall, made.get());
}

char *getFormattedDate(BRXOGBDC *obj, const BRXOGDatetime *datetime, const char *format) {
    constexpr const char *operation = "getFormattedDate";
    frame::JavaCall javaCall(operation, frame::kBinding.callClass, true);
    if (!obj || !datetime || !format) return nullptr;
    const SegmentCall call{headerOf(obj).fmrt, headerOf(obj).env, operation, operation};
    JNIEnv *env = call.env;
    const BuildTexts texts = datetimeTexts(operation, own(nullptr));
    LocalRef<jobject> object = ogbd::buildSegment(call, *datetime, texts, {2});
    if (!object) return nullptr;
    LocalRef<jclass> cls(env, env->GetObjectClass(object.get()));
    jmethodID method = ogbd::findMethod(call, cls.get(), kDatetimeClass, operation,
                                        "(Ljava/lang/String;)Ljava/lang/String;",
                                        texts.constructorMissing, operation);
    if (!method) return nullptr;
    const frame::JavaStrings<1> pattern(
        call.textOwner(), env, [&](std::size_t) { return format; },
        [](std::size_t) { return frame::TextPlace{3}; });
    if (pattern.refused()) return nullptr;
    LocalRef<jstring> text(env, pattern.failed() ? nullptr
                                                 : static_cast<jstring>(env->CallObjectMethod(
                                                       object.get(), method, pattern[0])));
    javaCall.returned();
    if (env->ExceptionCheck()) {
        ogbd::recordBlamed(call, own(nullptr), frame::Failure::StaticCall, operation, kBodClass,
                           __LINE__);
        return nullptr;
    }
    char *copy = frame::copyJavaString(javaCall, call.fmrt, env, text.get());
    if (!text || copy) javaCall.leaving();
    return copy;
}

// ---- The object -----------------------------------------------------------------------------

void BRXOGBDC_delete(BRXOGBDC *obj) {
    frame::RoutineTrace trace("BRXOGBDC_delete");
    if (!obj) return;
    frame::releaseRuntime(*reinterpret_cast<frame::ObjectHeader *>(obj),
                          "BRXOGBDC::BRXOGBDC_delete: f->fmrtInternalFlag <%d>, deleting FMRT");
    std::free(obj);
    trace.leaving();
}

// X(operation, shape[, details]): the function pointers of struct BRXOGBDC in order. Shapes:
// DELETE; STATIC(Java method named in its texts), the static call of its own table entry;
// ADD and SET(record, texts); DATETIME, a date-time operation above; RECORD, a record function.
#define OGBD_OPERATIONS(X)                                      \
    X(BRXOGBDC_delete, DELETE)                                  \
    X(addAMOUNT, ADD, BRXOGAmount, kAddAmountTexts)             \
    X(addBSR, ADD, BRXOGBSR, kAddBsrTexts)                      \
    X(addBSRWithFields, STATIC, addBSR)                         \
    X(addCNTROLAREA, ADD, BRXOGCntrolarea, kAddAreaTexts)       \
    X(addDATETIME, ADD, BRXOGDatetime, kAddDATETIMETexts)       \
    X(addOPERAMT, ADD, BRXOGOperAmt, kAddOPERAMTTexts)          \
    X(addQUANTITY, ADD, BRXOGQuantity, kAddQUANTITYTexts)       \
    X(addSENDER, ADD, BRXOGSender, kAddSENDERTexts)             \
    X(addTEMPRATURE, ADD, BRXOGTemprature, kAddTEMPRATURETexts) \
    X(getCnfDDAStatusLvl, STATIC, getCnfDDAStatusLvl)           \
    X(getConfirmation, STATIC, getConfirmation)                 \
    X(getFormattedDate, DATETIME)                               \
    X(getLogicalId, STATIC, getLogicalId)                       \
    X(getReferenceId, STATIC, getReferenceId)                   \
    X(getVerbNoun, STATIC, getVerbNoun)                         \
    X(getVerbNounRev, STATIC, getVerbNounRev)                   \
    X(getGUID, STATIC, getGUID)                                 \
    X(getAMOUNT, STATIC, getAMOUNT)                             \
    X(getChildAMOUNT, STATIC, getChildAMOUNT)                   \
    X(getBSR, STATIC, getBSR)                                   \
    X(getCNTROLAREA, STATIC, getCNTROLAREA)                     \
    X(getDATETIME, STATIC, getDATETIME)                         \
    X(getChildDATETIME, STATIC, getChildDATETIME)               \
    X(getOPERAMT, STATIC, getOPERAMT)                           \
    X(getChildOPERAMT, STATIC, getChildOPERAMT)                 \
    X(getQUANTITY, STATIC, getQUANTITY)                         \
    X(getSegmentElement, STATIC, getSegmentElement)             \
    X(getChildQUANTITY, STATIC, getChildQUANTITY)               \
    X(getSENDER, STATIC, getSENDER)                             \
    X(getTEMPRATURE, STATIC, getTEMPRATURE)                     \
    X(getChildTEMPRATURE, STATIC, getChildTEMPRATURE)           \
    X(isCnfDDAStatusLvlError, STATIC, isCnfDDAStatusLvlError)   \
    X(isOAGBOD, STATIC, isOAGBOD)                               \
    X(setConfirmation, STATIC, setConfirmation)                 \
    X(setLogicalId, STATIC, setLogicalId)                       \
    X(setAMOUNT, SET, BRXOGAmount, kSetAmountTexts)             \
    X(setBSR, SET, BRXOGBSR, kSetBsrTexts)                      \
    X(setCNTROLAREA, SET, BRXOGCntrolarea, kSetAreaTexts)       \
    X(setDATETIME, SET, BRXOGDatetime, kSetDATETIMETexts)       \
    X(setOPERAMT, SET, BRXOGOperAmt, kSetOPERAMTTexts)          \
    X(setQUANTITY, SET, BRXOGQuantity, kSetQUANTITYTexts)       \
    X(setSENDER, SET, BRXOGSender, kSetSENDERTexts)             \
    X(setTEMPRATURE, SET, BRXOGTemprature, kSetTEMPRATURETexts) \
    X(createAMOUNT, RECORD)                                     \
    X(createAMOUNTFromValue, RECORD)                            \
    X(getAMOUNTValue, RECORD)                                   \
    X(deleteAMOUNT, RECORD)                                     \
    X(createDATETIME, RECORD)                                   \
    X(BRXDTTMC_createCurrent, DATETIME)                         \
    X(BRXDTTMC_createDatetime, DATETIME)                        \
    X(deleteDATETIME, RECORD)                                   \
    X(createOPERAMT, RECORD)                                    \
    X(createOPERAMTFromValues, RECORD)                          \
    X(getOPERAMTValue, RECORD)                                  \
    X(getOPERAMTUOMValue, RECORD)                               \
    X(deleteOPERAMT, RECORD)                                    \
    X(createQUANTITY, RECORD)                                   \
    X(createQUANTITYFromValue, RECORD)                          \
    X(getQUANTITYValue, RECORD)                                 \
    X(deleteQUANTITY, RECORD)                                   \
    X(createSENDER, RECORD)                                     \
    X(deleteSENDER, RECORD)                                     \
    X(createTEMPRATURE, RECORD)                                 \
    X(createTEMPRATUREFromValue, RECORD)                        \
    X(getTEMPRATUREValue, RECORD)                               \
    X(deleteTEMPRATURE, RECORD)                                 \
    X(createBSR, RECORD)                                        \
    X(deleteBSR, RECORD)                                        \
    X(createCNTROLAREA, RECORD)                                 \
    X(deleteCNTROLAREA, RECORD)

// The table entry each Java-backed operation calls, and the names its texts give.
#define OGBD_USE(name, shape, ...) OGBD_USE_##shape(name, __VA_ARGS__)
#define OGBD_USE_STATIC(name, javaName) \
    constexpr frame::Use kUse_##name{#name, #javaName, k_##name};
#define OGBD_USE_ADD(name, ...) constexpr frame::Use kUse_##name{#name, #name, k_##name};
#define OGBD_USE_SET OGBD_USE_ADD
#define OGBD_USE_DELETE(...)
#define OGBD_USE_DATETIME(...)
#define OGBD_USE_RECORD(...)
OGBD_OPERATIONS(OGBD_USE)

// The position of each function pointer after the header.
enum OperationPosition : std::size_t {
#define OGBD_POSITION(name, ...) p_##name,
    OGBD_OPERATIONS(OGBD_POSITION)
#undef OGBD_POSITION
        kOperationCount
};
static_assert(kOperationCount == 71);
static_assert(offsetof(BRXOGBDC, BRXOGBDC_delete) == sizeof(frame::ObjectHeader));
#define OGBD_PLACE(name, ...)                                                                \
    static_assert(                                                                           \
        offsetof(BRXOGBDC, name) == sizeof(frame::ObjectHeader) + p_##name * sizeof(void *), \
        #name);
OGBD_OPERATIONS(OGBD_PLACE)
#undef OGBD_PLACE
static_assert(sizeof(BRXOGBDC) == sizeof(frame::ObjectHeader) + kOperationCount * sizeof(void *));

// Stores the table and fills the 71 function pointers.
void setBRXOGBDC(BRXOGBDC *obj, void *table) {
    frame::RoutineTrace trace("setBRXOGBDC");
    if (!obj || !table) {
        frame::trace(frame::kDetail, "BRXOGBDC::setBRXOGBDC: NULL parameter.");
        return;
    }
    obj->record = table;
#define OGBD_FILL(name, shape, ...) OGBD_FILL_##shape(name, __VA_ARGS__)
#define OGBD_FILL_DELETE(name, ...) obj->name = name;
#define OGBD_FILL_DATETIME(name, ...) obj->name = name;
#define OGBD_FILL_RECORD(name, ...) obj->name = ogbd::name;
#define OGBD_FILL_STATIC(name, javaName) \
    obj->name = &BodBinding::Operation<kUse_##name, KindOf<k_##name>::type>::run;
#define OGBD_FILL_ADD(name, Record, texts) obj->name = &Add<Record, kUse_##name, texts>::run;
#define OGBD_FILL_SET(name, Record, texts) obj->name = &Set<Record, kUse_##name, texts>::run;
    OGBD_OPERATIONS(OGBD_FILL)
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
