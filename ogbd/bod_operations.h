// The operations of BRXOGBDC as one list, OGBD_OPERATIONS, in the order of the function pointers
// of struct BRXOGBDC, with the kinds of their calls and the method table the list gives. The
// library expands the list into its operations; the tests read the table from it.
#pragma once

#include "BRXOGBDC.h"

#include "frame.h"
#include "operation.h"
#include "segment_java.h"
#include "segment_records.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace ogbd::bod {

using frame::DocumentArg;
using frame::Int;
using frame::IntArg;
using frame::LocalRef;
using frame::NullableStringArg;
using frame::StringArg;
using frame::Text;
using frame::Truth;
using frame::TruthOr;

inline constexpr const char *kBodClass = OGBD_KIT_PACKAGE "VEXOOGBDJ";
inline constexpr const char *kControlAreaClass = OGBD_KIT_PACKAGE "VEXOOGSegCntrolarea";
inline constexpr const char *kDatetimeClass = OGBD_KIT_PACKAGE "VEXOOGSegDatetime";

// ---- Kinds of the static calls ---------------------------------------------------------------

// What one operation works with, as the segment routines take it.
inline SegmentCall segmentCall(const frame::CallContext &context) {
    return {context.fmrt, context.env, context.call.operation(), context.call.function()};
}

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
        Result record = read(segmentCall(context), segment.get());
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
inline BRXOGCntrolarea *RecordResult<BRXOGCntrolarea>::read(const SegmentCall &call, jobject area) {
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

inline LocalRef<jobject> buildSegment(const SegmentCall &call, const BRXOGCntrolarea &area,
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
inline bool refusesParts(const BRXOGCntrolarea &area) {
    return !area.bsr || !area.sender || !area.datetime;
}

// A record argument as the Java segment object built from it, with the build texts of its
// operation. A NULL record, or a control area without one of its parts, is refused.
template <class Record, const auto &Texts>
class SegmentObjectArg : public SegmentArg<Record> {
public:
    using CType = const Record *;
    static bool refuses(const Record *record) { return !record || refusesParts(*record); }

    SegmentObjectArg(frame::CallContext &context, const Record *record)
        : segment_(build(context, record)) {
        if (!segment_) context.failed = true;
    }
    jobject value() const { return segment_.get(); }

private:
    static LocalRef<jobject> build(frame::CallContext &context, const Record *record) {
        const frame::TextPlace place{context.nextParameter()};
        if (context.failed) return LocalRef<jobject>(context.env, nullptr);
        using ogbd::buildSegment;  // plain records; a control area has its own above
        return buildSegment(segmentCall(context), *record, Texts.build, place);
    }

    LocalRef<jobject> segment_;
};

// The generic method of the add or set operations, at its row of the method table.
struct GenericMethod {
    std::size_t row;
    const char *name;
};
inline constexpr GenericMethod kAddSegment{8, "addSegment"};
inline constexpr GenericMethod kSetSegment{42, "setSegment"};

// addCNTROLAREA prints its result at every debug level.
template <bool Prints>
struct WriteResult : frame::BasicTruthResult<-1> {
    static Result finish(frame::CallContext &context, jboolean value) {
        const Result result = frame::BasicTruthResult<-1>::finish(context, value);
        if (Prints)
            std::printf("%s%s:1<%d>\n", frame::kBinding.tracePrefix, context.call.operation(),
                        result);
        return result;
    }
};

// One add or set operation: reads fMoveCursor, builds the segment object from the record and
// hands it with the document to the operation's own static method, or to the generic one when
// fMoveCursor is 1. 1 or 0 as Java answered, -1 on failure.
template <const GenericMethod &Generic, class Record, const auto &Texts>
struct Write
    : frame::Kind<WriteResult<Texts.printsResult>, DocumentArg, SegmentObjectArg<Record, Texts>> {
    using Trailing = int;  // fMoveCursor
    static frame::Use choose(const frame::Use &use, int fMoveCursor) {
        if (fMoveCursor != 1) return use;
        return {use.operation, Generic.name, Generic.row - 1};
    }
    static void preface(const frame::JavaCall &call, int fMoveCursor) {
        if (Texts.tracesCursor) {
            frame::trace(frame::kBasic, "%s%s: fMoveCursor=%d", frame::kBinding.tracePrefix,
                         call.operation(), fMoveCursor);
        }
    }
    // The generic method and its row in the method table.
    static constexpr std::size_t genericRow = Generic.row;
    static constexpr frame::JavaMethod generic = {Generic.name,
                                                  Takes<AnySegment>::signatureTemplate, true,
                                                  Takes<AnySegment>::templateFills, Generic.name};
};
template <class Record, const auto &Texts>
using Add = Write<kAddSegment, Record, Texts>;
template <class Record, const auto &Texts>
using Set = Write<kSetSegment, Record, Texts>;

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

inline constexpr WriteTexts<BuildTexts> kAddAmountTexts = {
    {"BRXOGBDC::addAMOUNT: ", own("addAMOUNT"), own("addAmount"), own(nullptr)}, true};
inline constexpr WriteTexts<BuildTexts> kSetAmountTexts = {
    {"BRXOGBDC::setAMOUNT: ", own("setAMOUNT"), own("setAmount"), own(nullptr)}};
inline constexpr WriteTexts<BuildTexts> kAddBsrTexts = {
    {"BRXOGBDC::addBSR: ", own(nullptr), own(nullptr), own(nullptr)}};
inline constexpr WriteTexts<BuildTexts> kSetBsrTexts = {{"BRXOGBDC::setBSR: ",
                                                         own(nullptr),
                                                         {"BRXOGBDC::setdBSR", nullptr},
                                                         {"BRXOGBDC::asetBSR", nullptr}}};

#define OGBD_SEGMENT_TEXTS(Name, Class, ClassInRecords, ClassInConstructorRecords)   \
    inline constexpr auto kAdd##Name##Texts =                                        \
        segmentTexts("BRXOGBDC::init" #Class ": ", ClassInRecords, "add" #Name,      \
                     #ClassInConstructorRecords, "init" #ClassInConstructorRecords); \
    inline constexpr auto kSet##Name##Texts =                                        \
        segmentTexts("BRXOGBDC::init" #Class ": ", ClassInRecords, "set" #Name,      \
                     #ClassInConstructorRecords, "init" #ClassInConstructorRecords);
OGBD_SEGMENT_TEXTS(DATETIME, VEXOOGSegDatetime, "VEXOOGSegDatetime", VEXOOGSegDateTime)
OGBD_SEGMENT_TEXTS(OPERAMT, VEXOOGSegOperAmt, "VEXOOGSegOperAmt", VEXOOGSegOperAmt)
OGBD_SEGMENT_TEXTS(QUANTITY, VEXOOGSegQuantity, "BRXOGQuantity", VEXOOGSegQuantity)
OGBD_SEGMENT_TEXTS(SENDER, VEXOOGSegSender, "VEXOOGSegSender", VEXOOGSegSender)
OGBD_SEGMENT_TEXTS(TEMPRATURE, VEXOOGSegTemprature, "VEXOOGSegTemprature", VEXOOGSegTemprature)
#undef OGBD_SEGMENT_TEXTS

inline constexpr WriteTexts<AreaBuildTexts> kAddAreaTexts = {
    {"BRXOGBDC::addCNTROLAREA: ",
     {nullptr, own(nullptr), own(nullptr), own(nullptr)},
     {nullptr, own(nullptr), own(nullptr), own(nullptr)}},
    false,
    true};
inline constexpr WriteTexts<AreaBuildTexts> kSetAreaTexts = {
    {"BRXOGBDC::setCNTROLAREA: ",
     {nullptr, own(nullptr), own(nullptr), own(nullptr)},
     {nullptr, own(nullptr), {"BRXOGBDC::asetCNTROLAREA", nullptr}, own(nullptr)}}};

// ---- Date-time operations -------------------------------------------------------------------
// Their classes and methods are looked up on every call, each failure with texts of its own;
// the call goes to VEXOOGSegDatetime rather than through the method table.

constexpr BuildTexts datetimeTexts(const char *function) {
    return {"BRXOGBDC::initVEXOOGSegDatetime: ",
            {"VEXOOGSegDatetime", function},
            {"VEXOOGSegDateTime", "initVEXOOGSegDateTime"},
            own(nullptr)};
}
inline constexpr BuildTexts kCurrentTexts = datetimeTexts("BRXDTTMC_createCurrent");
inline constexpr BuildTexts kCreateTexts = datetimeTexts("createDatetime");
inline constexpr WriteTexts<BuildTexts> kFormattedDateTexts = {datetimeTexts("getFormattedDate")};

// A Java exception from a date-time operation's call, recorded as a static call of VEXOOGBDJ
// named as given.
inline void recordDatetimeCall(const frame::CallContext &context, const char *method) {
    ogbd::recordBlamed(segmentCall(context), own(nullptr), frame::Failure::StaticCall, method,
                       kBodClass, __LINE__);
}

// BRXDTTMC_createCurrent: a date-time object made from the qualifier, then its
// setToCurrentTime.
struct CurrentDatetime : frame::Kind<RecordResult<BRXOGDatetime>, StringArg> {
    static constexpr const char *recordFunction = "BRXDTTMC_createCurrent";
    static constexpr bool isStatic = false;
    struct Target {
        explicit Target(frame::CallContext &context)
            : cls(ogbd::findSegmentClass(segmentCall(context), kDatetimeClass, kCurrentTexts)) {
            constructor = cls ? ogbd::findMethod(segmentCall(context), cls.get(), kDatetimeClass,
                                                 "<init>", "(Ljava/lang/String;)V",
                                                 kCurrentTexts.constructorMissing, "<init>")
                              : nullptr;
            context.failed = !constructor;
        }
        LocalRef<jclass> cls;
        jmethodID constructor;
    };
    static jobject invoke(frame::CallContext &context, const Target &target, jstring qualifier) {
        JNIEnv *env = context.env;
        const SegmentCall call = segmentCall(context);
        LocalRef<jobject> object(env,
                                 env->NewObject(target.cls.get(), target.constructor, qualifier));
        if (!object) {
            ogbd::recordBlamed(call, kCurrentTexts.construction, frame::Failure::Construction,
                               nullptr, kDatetimeClass, __LINE__);
            context.failed = true;
            return nullptr;
        }
        char signature[frame::kSignatureBufferSize];
        std::snprintf(signature, sizeof signature, "()L%s;", kDatetimeClass);
        jmethodID setToCurrentTime =
            ogbd::findMethod(call, target.cls.get(), kDatetimeClass, "setToCurrentTime", signature,
                             kCurrentTexts.constructorMissing, recordFunction);
        context.failed = !setToCurrentTime;
        return setToCurrentTime ? env->CallObjectMethod(object.get(), setToCurrentTime) : nullptr;
    }
    static void recordException(frame::CallContext &context) {
        recordDatetimeCall(context, recordFunction);
    }
};

// BRXDTTMC_createDatetime: the static createDatetime of VEXOOGSegDatetime.
struct MadeDatetime : frame::Kind<RecordResult<BRXOGDatetime>, StringArg, StringArg, StringArg> {
    static constexpr const char *recordFunction = "BRXDTTMC_createDatetime";
    static constexpr bool isStatic = true;
    struct Target {
        explicit Target(frame::CallContext &context)
            : cls(ogbd::findSegmentClass(segmentCall(context), kDatetimeClass, kCreateTexts)) {
            char signature[frame::kSignatureBufferSize];
            std::snprintf(signature, sizeof signature,
                          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)L%s;",
                          kDatetimeClass);
            method = cls ? context.env->GetStaticMethodID(cls.get(), "createDatetime", signature)
                         : nullptr;
            if (cls && !method) {
                ogbd::recordBlamed(segmentCall(context), kCreateTexts.constructorMissing,
                                   frame::Failure::MethodNotFound, "createDatetime", kDatetimeClass,
                                   __LINE__);
            }
            context.failed = !method;
        }
        LocalRef<jclass> cls;
        jmethodID method;
    };
    static jobject invoke(frame::CallContext &context, const Target &target, jstring qualifier,
                          jstring text, jstring pattern) {
        return context.env->CallStaticObjectMethod(target.cls.get(), target.method, qualifier, text,
                                                   pattern);
    }
    static void recordException(frame::CallContext &context) {
        recordDatetimeCall(context, "create_Datetime");
    }
};

// getFormattedDate: the record built into a date-time object, then its getFormattedDate.
struct FormattedDate
    : frame::Kind<frame::TextResult, SegmentObjectArg<BRXOGDatetime, kFormattedDateTexts>,
                  StringArg> {
    static constexpr bool isStatic = true;
    using Target = frame::NoLookupFirst;
    static jobject invoke(frame::CallContext &context, const Target &, jobject datetime,
                          jstring format) {
        JNIEnv *env = context.env;
        LocalRef<jclass> cls(env, env->GetObjectClass(datetime));
        jmethodID method =
            ogbd::findMethod(segmentCall(context), cls.get(), kDatetimeClass, "getFormattedDate",
                             "(Ljava/lang/String;)Ljava/lang/String;",
                             kFormattedDateTexts.build.constructorMissing, "getFormattedDate");
        context.failed = !method;
        return method ? env->CallObjectMethod(datetime, method, format) : nullptr;
    }
};

// X(operation, shape[, details]): the function pointers of struct BRXOGBDC in order. Shapes:
// DELETE; RECORD, a record function; JAVA(row, Java method, name in its texts, name in the
// record of a failed lookup, kind), the call of its row of the method table (counted from 1);
// LOOKUP(Java method, kind), a call whose Java method is looked up on every call. The kind
// comes last, as it may hold commas.
#define OGBD_OPERATIONS(X)                                                                         \
    X(BRXOGBDC_delete, DELETE)                                                                     \
    X(addAMOUNT, JAVA, 1, addAMOUNT, addAMOUNT, addAMOUNT, Add<BRXOGAmount, kAddAmountTexts>)      \
    X(addBSR, JAVA, 2, addBSR, addBSR, addBSR, Add<BRXOGBSR, kAddBsrTexts>)                        \
    X(addBSRWithFields, JAVA, 3, addBSR, addBSR, addBSR,                                           \
      TruthOr<-1, DocumentArg, StringArg, StringArg, StringArg>)                                   \
    X(addCNTROLAREA, JAVA, 4, addCNTROLAREA, addCNTROLAREA, addCNTROLAREA,                         \
      Add<BRXOGCntrolarea, kAddAreaTexts>)                                                         \
    X(addDATETIME, JAVA, 5, addDATETIME, addDATETIME, addDATETIME,                                 \
      Add<BRXOGDatetime, kAddDATETIMETexts>)                                                       \
    X(addOPERAMT, JAVA, 6, addOPERAMT, addOPERAMT, addOPERAMT,                                     \
      Add<BRXOGOperAmt, kAddOPERAMTTexts>)                                                         \
    X(addQUANTITY, JAVA, 7, addQUANTITY, addQUANTITY, addQUANTITY,                                 \
      Add<BRXOGQuantity, kAddQUANTITYTexts>)                                                       \
    X(addSENDER, JAVA, 9, addSENDER, addSENDER, addSENDER, Add<BRXOGSender, kAddSENDERTexts>)      \
    X(addTEMPRATURE, JAVA, 10, addTEMPRATURE, addTEMPRATURE, addTEMPRATURE,                        \
      Add<BRXOGTemprature, kAddTEMPRATURETexts>)                                                   \
    X(getCnfDDAStatusLvl, JAVA, 11, getCnfDDAStatusLvl, getCnfDDAStatusLvl, getCnfDDAStatusLvl,    \
      Text<StringArg>)                                                                             \
    X(getConfirmation, JAVA, 12, getConfirmation, getConfirmation, getConfirmation,                \
      Int<StringArg>)                                                                              \
    X(getFormattedDate, LOOKUP, getFormattedDate, FormattedDate)                                   \
    X(getLogicalId, JAVA, 13, getLogicalId, getLogicalId, getLogicalId, Text<StringArg>)           \
    X(getReferenceId, JAVA, 14, getReferenceId, getReferenceId, getReferenceId, Text<StringArg>)   \
    X(getVerbNoun, JAVA, 15, getVerbNoun, getVerbNoun, getVerbNoun, Text<StringArg>)               \
    X(getVerbNounRev, JAVA, 16, getVerbNounRev, getVerbNounRev, getVerbNounRev, Text<StringArg>)   \
    X(getGUID, JAVA, 17, getGUID, getGUID, getGUID, Text<StringArg>)                               \
    X(getAMOUNT, JAVA, 18, getAMOUNT, getAMOUNT, getAMOUNT, Read<BRXOGAmount>)                     \
    X(getChildAMOUNT, JAVA, 19, getAMOUNT, getChildAMOUNT, getChildAMOUNT,                         \
      Read<BRXOGAmount, StringArg, StringArg>)                                                     \
    X(getBSR, JAVA, 20, getBSR, getBSR, getBSR, Read<BRXOGBSR>)                                    \
    X(getCNTROLAREA, JAVA, 21, getCNTROLAREA, getCNTROLAREA, getCNTROLAREA, Read<BRXOGCntrolarea>) \
    X(getDATETIME, JAVA, 22, getDATETIME, getDATETIME, getDATETIME, Read<BRXOGDatetime>)           \
    X(getChildDATETIME, JAVA, 23, getDATETIME, getChildDATETIME, getChildDATETIME,                 \
      Read<BRXOGDatetime, StringArg>)                                                              \
    X(getOPERAMT, JAVA, 24, getOPERAMT, getOPERAMT, getOPERAMT, Read<BRXOGOperAmt>)                \
    X(getChildOPERAMT, JAVA, 26, getOPERAMT, getChildOPERAMT, getOPERAMT,                          \
      Read<BRXOGOperAmt, NullableStringArg, NullableStringArg>)                                    \
    X(getQUANTITY, JAVA, 27, getQUANTITY, getQUANTITY, getQUANTITY, Read<BRXOGQuantity>)           \
    X(getSegmentElement, JAVA, 25, getSegmentElement, getSegmentElement, getSegmentElement,        \
      TruthOr<-1, DocumentArg, StringArg, StringArg, StringArg, StringArg, IntArg>)                \
    X(getChildQUANTITY, JAVA, 28, getQUANTITY, getChildQUANTITY, getChildQUANTITY,                 \
      Read<BRXOGQuantity, NullableStringArg>)                                                      \
    X(getSENDER, JAVA, 29, getSENDER, getSENDER, getSENDER, Read<BRXOGSender>)                     \
    X(getTEMPRATURE, JAVA, 30, getTEMPRATURE, getTEMPRATURE, getTEMPRATURE, Read<BRXOGTemprature>) \
    X(getChildTEMPRATURE, JAVA, 31, getTEMPRATURE, getChildTEMPRATURE, getChildTEMPRATURE,         \
      Read<BRXOGTemprature, NullableStringArg, NullableStringArg>)                                 \
    X(isCnfDDAStatusLvlError, JAVA, 32, isCnfDDAStatusLvlError, isCnfDDAStatusLvlError,            \
      isCnfDDAStatusLvlError, TruthOr<-1, StringArg>)                                              \
    X(isOAGBOD, JAVA, 33, isOAGBOD, isOAGBOD, isOAGBOD, Truth<StringArg>)                          \
    X(setConfirmation, JAVA, 34, setConfirmation, setConfirmation, setConfirmation,                \
      Text<StringArg, StringArg>)                                                                  \
    X(setLogicalId, JAVA, 35, setLogicalId, setLogicalId, setLogicalId,                            \
      Text<StringArg, StringArg>)                                                                  \
    X(setAMOUNT, JAVA, 36, setAMOUNT, setAMOUNT, setAMOUNT, Set<BRXOGAmount, kSetAmountTexts>)     \
    X(setBSR, JAVA, 37, setBSR, setBSR, setBSR, Set<BRXOGBSR, kSetBsrTexts>)                       \
    X(setCNTROLAREA, JAVA, 38, setCNTROLAREA, setCNTROLAREA, setCNTROLAREA,                        \
      Set<BRXOGCntrolarea, kSetAreaTexts>)                                                         \
    X(setDATETIME, JAVA, 39, setDATETIME, setDATETIME, setDATETIME,                                \
      Set<BRXOGDatetime, kSetDATETIMETexts>)                                                       \
    X(setOPERAMT, JAVA, 40, setOPERAMT, setOPERAMT, setOPERAMT,                                    \
      Set<BRXOGOperAmt, kSetOPERAMTTexts>)                                                         \
    X(setQUANTITY, JAVA, 41, setQUANTITY, setQUANTITY, setQUANTITY,                                \
      Set<BRXOGQuantity, kSetQUANTITYTexts>)                                                       \
    X(setSENDER, JAVA, 43, setSENDER, setSENDER, setSENDER, Set<BRXOGSender, kSetSENDERTexts>)     \
    X(setTEMPRATURE, JAVA, 44, setTEMPRATURE, setTEMPRATURE, setTEMPRATURE,                        \
      Set<BRXOGTemprature, kSetTEMPRATURETexts>)                                                   \
    X(createAMOUNT, RECORD)                                                                        \
    X(createAMOUNTFromValue, RECORD)                                                               \
    X(getAMOUNTValue, RECORD)                                                                      \
    X(deleteAMOUNT, RECORD)                                                                        \
    X(createDATETIME, RECORD)                                                                      \
    X(BRXDTTMC_createCurrent, LOOKUP, setToCurrentTime, CurrentDatetime)                           \
    X(BRXDTTMC_createDatetime, LOOKUP, createDatetime, MadeDatetime)                               \
    X(deleteDATETIME, RECORD)                                                                      \
    X(createOPERAMT, RECORD)                                                                       \
    X(createOPERAMTFromValues, RECORD)                                                             \
    X(getOPERAMTValue, RECORD)                                                                     \
    X(getOPERAMTUOMValue, RECORD)                                                                  \
    X(deleteOPERAMT, RECORD)                                                                       \
    X(createQUANTITY, RECORD)                                                                      \
    X(createQUANTITYFromValue, RECORD)                                                             \
    X(getQUANTITYValue, RECORD)                                                                    \
    X(deleteQUANTITY, RECORD)                                                                      \
    X(createSENDER, RECORD)                                                                        \
    X(deleteSENDER, RECORD)                                                                        \
    X(createTEMPRATURE, RECORD)                                                                    \
    X(createTEMPRATUREFromValue, RECORD)                                                           \
    X(getTEMPRATUREValue, RECORD)                                                                  \
    X(deleteTEMPRATURE, RECORD)                                                                    \
    X(createBSR, RECORD)                                                                           \
    X(deleteBSR, RECORD)                                                                           \
    X(createCNTROLAREA, RECORD)                                                                    \
    X(deleteCNTROLAREA, RECORD)

// Each shape's expansion; the shapes that do not take part in one expand to nothing there.
#define OGBD_EXPAND(what, name, shape, ...) OGBD_##what##_##shape(name, __VA_ARGS__)
#define OGBD_NOTHING(...)

// The method table: the rows of the JAVA operations, and the generic rows of the add and set
// operations.
inline constexpr std::size_t kMethodCount = 44;
using BodBinding = frame::StaticBinding<BRXOGBDC, kMethodCount>;
using BodMethodTable = BodBinding::Layout::Table;
static_assert(sizeof(BodMethodTable) == 47 * sizeof(void *));

template <class OperationKind>
concept UsingAGenericMethod = requires {
    OperationKind::generic;
};

template <class OperationKind>
constexpr void placeMethod(std::array<frame::JavaMethod, kMethodCount> &methods, std::size_t row,
                           const char *javaName, const char *lookupName) {
    methods[row - 1] = frame::javaMethod<BodBinding::Layout, OperationKind>(javaName, lookupName);
    if constexpr (UsingAGenericMethod<OperationKind>) {
        methods[OperationKind::genericRow - 1] = OperationKind::generic;
    }
}

inline constexpr std::array<frame::JavaMethod, kMethodCount> kJavaMethods = [] {
    std::array<frame::JavaMethod, kMethodCount> methods{};
#define OGBD_METHOD(name, ...) OGBD_EXPAND(METHOD, name, __VA_ARGS__)
#define OGBD_METHOD_JAVA(name, row, javaName, textName, lookupName, ...) \
    placeMethod<__VA_ARGS__>(methods, row, #javaName, #lookupName);
#define OGBD_METHOD_DELETE OGBD_NOTHING
#define OGBD_METHOD_RECORD OGBD_NOTHING
#define OGBD_METHOD_LOOKUP OGBD_NOTHING
    OGBD_OPERATIONS(OGBD_METHOD)
#undef OGBD_METHOD_LOOKUP
#undef OGBD_METHOD_RECORD
#undef OGBD_METHOD_DELETE
#undef OGBD_METHOD_JAVA
#undef OGBD_METHOD
    return methods;
}();
static_assert(frame::namesEveryRow(kJavaMethods));

}  // namespace ogbd::bod
