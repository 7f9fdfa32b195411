// BRXZMC: C message objects over Java ZyrelMessage objects.
//
// ZMC_METHODS is the one list of the Java methods the binding calls, in the order of the
// function pointers of struct BRXZMC. It expands into the method identifiers, the table the
// initialisation resolves, the operations themselves and the checks that the public struct
// and the list agree.
#include "BRXZMC.h"

#include "frame.h"
#include "message_record.h"
#include "operation.h"

#include <cstddef>
#include <cstdlib>
#include <string_view>

#define ZYREL_MESSAGE_PATH "com/tarvik/zyrel/adapters/tuk/kfs/ZyrelMessage"
#define STRING_ARG "Ljava/lang/String;"

// X(operation, kind): kinds are defined below and carry the Java signature.
#define ZMC_METHODS(X)                       \
    X(createReplyMsg, ReplyCreator)          \
    X(createXMLZyrelMsg, XmlExporter)        \
    X(getAckRequested, StringGetter)         \
    X(getAckRequestedIntValue, IntGetter)    \
    X(getBodyCategory, StringGetter)         \
    X(getBodyData, StringGetter)             \
    X(getBodySecondaryType, StringGetter)    \
    X(getBodyType, StringGetter)             \
    X(getCorrelationID, StringGetter)        \
    X(getDefaultUniqueID, StringGetter)      \
    X(getDeliveryCategory, StringGetter)     \
    X(getDestinationLogicalID, StringGetter) \
    X(getEncryptionStatus, BooleanGetter)    \
    X(getExpirationTimeStamp, LongGetter)    \
    X(getGroupStatus, StringGetter)          \
    X(getMsgHeaderVersion, StringGetter)     \
    X(getMsgSize, LongGetter)                \
    X(getMsgType, StringGetter)              \
    X(getProcessingCategory, StringGetter)   \
    X(getPublicationTopic, StringGetter)     \
    X(getQosPolicy, StringGetter)            \
    X(getRespondToLogicalID, StringGetter)   \
    X(getSessionID, StringGetter)            \
    X(getSourceLogicalID, StringGetter)      \
    X(getTimeStamp, LongGetter)              \
    X(getTransactionID, StringGetter)        \
    X(getUniqueMsgID, StringGetter)          \
    X(getUserArea, UserAreaGetter)           \
    X(parseXMLToAttrib, XmlParser)           \
    X(setAckRequested, StringSetter)         \
    X(setAckRequestedIntValue, IntSetter)    \
    X(setBodyCategory, StringSetter)         \
    X(setBodyData, StringSetter)             \
    X(setBodySecondaryType, StringSetter)    \
    X(setBodyType, StringSetter)             \
    X(setCorrelationID, StringSetter)        \
    X(setDeliveryCategory, StringSetter)     \
    X(setDestinationLogicalID, StringSetter) \
    X(setEncryptionStatus, BooleanSetter)    \
    X(setExpirationTimeStamp, LongSetter)    \
    X(setGroupStatus, StringSetter)          \
    X(setMsgHeaderVersion, StringSetter)     \
    X(setMsgSize, LongSetter)                \
    X(setMsgType, StringSetter)              \
    X(setProcessingCategory, StringSetter)   \
    X(setPublicationTopic, StringSetter)     \
    X(setQosPolicy, StringSetter)            \
    X(setRespondToLogicalID, StringSetter)   \
    X(setSessionID, StringSetter)            \
    X(setSourceLogicalID, StringSetter)      \
    X(setTimeStamp, LongSetter)              \
    X(setTransactionID, StringSetter)        \
    X(setUniqueMsgID, StringSetter)          \
    X(setUserArea, StringSetter)

namespace {
constexpr const char *kDottedClass = "com.tarvik.zyrel.adapters.tuk.kfs.ZyrelMessage";
}  // namespace

const frame::Binding frame::kBinding = {"ZMC::", "BRXZMC.cpp", kDottedClass};

namespace {

// Identifier 0 is the constructor; identifier n belongs to function pointer n + 1.
enum MethodId : int {
    kConstructor,
#define ZMC_ID(name, kind) k_##name,
    ZMC_METHODS(ZMC_ID)
#undef ZMC_ID
        kMethodCount
};

// The process-wide method table and each object's record share this layout; a record holds
// its own environment and Java object, the table holds no object.
struct MessageRecord {
    MessageRecordHead head;
    jmethodID ids[kMethodCount];
};
static_assert(sizeof(MessageRecord) == 59 * sizeof(void *));

MessageRecord *recordOf(const BRXZMC *obj) { return static_cast<MessageRecord *>(obj->record); }

// Calls go to instance methods of the message's own Java object, through the object's record.
struct MessageLayout {
    static constexpr std::size_t methodCount = kMethodCount;
    static constexpr bool isStatic = false;
    static JNIEnv *env(const BRXZMC *obj) { return recordOf(obj)->head.header.env; }
    static frame::InstanceReceiver receiver(const BRXZMC *obj) {
        return {recordOf(obj)->head.object};
    }
    static jmethodID method(const BRXZMC *obj, std::size_t entry) {
        return recordOf(obj)->ids[entry];
    }
};
using Messages = frame::Operations<BRXZMC, MessageLayout>;

// ---- Kinds of operation -------------------------------------------------------------------
// A null string from a getter gives NULL without the leaving line.

// getUserArea also traces the reference it got and the characters it copied.
struct UserAreaWatch {
    static void received(frame::CallContext &context, jobject result) {
        frame::trace(frame::kDetail, "%s%s: calling GetStringUTFChars  <%lx>",
                     frame::kBinding.tracePrefix, context.call.operation(),
                     reinterpret_cast<unsigned long>(result));
    }
    static void copied(frame::CallContext &context, const char *copy) {
        frame::trace(frame::kDetail, "%s%s: back from calling GetStringUTFChars  userarea<%s>",
                     frame::kBinding.tracePrefix, context.call.operation(), copy);
    }
};

// Setters return 1 on success, 0 when Java threw or a text was refused, -1 for a NULL object.
struct SetterResult : frame::NoResult {
    using Result = int;
    static constexpr Result failure = 0;
    static constexpr Result refusal = -1;
    static Result finish(frame::CallContext &context, bool) {
        context.call.leaving();
        return 1;
    }
};

// The reply to a message: a new message object around the Java message that createReplyMsg
// returned.
struct ReplyResult : frame::ObjectCall {
    using Result = BRXZMC *;
    static constexpr std::string_view code = "L%s;";
    static constexpr const char *fill = ZYREL_MESSAGE_PATH;
    static constexpr Result failure = nullptr;
    static Result finish(frame::CallContext &context, jobject result);
};

using StringGetter = frame::Kind<frame::BasicTextResult<false>>;
using UserAreaGetter = frame::Kind<frame::BasicTextResult<false, UserAreaWatch>>;
using IntGetter = frame::Kind<frame::BasicIntResult<-1>>;
using BooleanGetter = frame::Kind<frame::BasicTruthResult<-1>>;
using LongGetter = frame::Kind<frame::LongResult>;
using StringSetter = frame::Kind<SetterResult, frame::NullableStringArg>;
using IntSetter = frame::Kind<SetterResult, frame::IntArg>;
using BooleanSetter = frame::Kind<SetterResult, frame::BooleanArg>;
using LongSetter = frame::Kind<SetterResult, frame::LongArg>;
// parseXMLToAttrib refuses a NULL text before calling Java.
using XmlParser = frame::Kind<SetterResult, frame::StringArg>;
using ReplyCreator =
    frame::Kind<ReplyResult, frame::NullableStringArg, frame::NullableStringArg,
                frame::NullableStringArg, frame::NullableStringArg, frame::NullableStringArg>;

struct XmlExporter : StringGetter {
    // Shows where the call goes before making it.
    static void announce(const frame::JavaCall &call, const BRXZMC *obj) {
        frame::trace(frame::kDetail, "%s%s:  env<%lx> c2Jem<%lx> createXMLZyrelMsg<%s>",
                     frame::kBinding.tracePrefix, call.operation(),
                     reinterpret_cast<unsigned long>(recordOf(obj)->head.header.env),
                     reinterpret_cast<unsigned long>(obj->record), call.operation());
    }
};

// ---- The method table -----------------------------------------------------------------------

constexpr frame::JavaMethod kJavaMethods[kMethodCount] = {
    {"<init>", "(" STRING_ARG STRING_ARG ")V", false},
#define ZMC_JAVA_METHOD(name, kind) frame::javaMethod<MessageLayout, kind>(#name),
    ZMC_METHODS(ZMC_JAVA_METHOD)
#undef ZMC_JAVA_METHOD
};

constexpr frame::TableLayout kTableLayout = {
    "initZMC2ZMJ",
    "com/tarvik/zyrel/adapters/tuk/kfs/ZMCINIT",
    ZYREL_MESSAGE_PATH,
    "Instantiating Java class ",
    kJavaMethods,
    sizeof(MessageRecord),
    offsetof(MessageRecord, ids),
};

#define ZMC_USE(name, kind) constexpr frame::Use kUse_##name{#name, #name, k_##name};
ZMC_METHODS(ZMC_USE)
#undef ZMC_USE

// The function pointers of struct BRXZMC follow its header in the order of ZMC_METHODS.
constexpr std::size_t kFirstOperationOffset = offsetof(BRXZMC, ZMC_delete) + sizeof(void *);
static_assert(offsetof(BRXZMC, ZMC_delete) == sizeof(frame::ObjectHeader));
#define ZMC_POSITION(name, kind) \
    static_assert(               \
        offsetof(BRXZMC, name) == kFirstOperationOffset + (k_##name - 1) * sizeof(void *), #name);
ZMC_METHODS(ZMC_POSITION)
#undef ZMC_POSITION
static_assert(sizeof(BRXZMC) == 59 * sizeof(void *));

frame::ObjectHeader &headerOf(BRXZMC *obj) { return *reinterpret_cast<frame::ObjectHeader *>(obj); }

// Fills a new object record from the method table, with the creating thread's environment.
void copyZMC2ZMJ(BRXRT, JNIEnv *env, MessageRecord *record) {
    frame::RoutineTrace trace("copyZMC2ZMJ");
    if (!record) {
        frame::trace(frame::kDetail, "ZMC::copyZMC2ZMJ: NULL parameter.");
        return;
    }
    const auto *table =
        static_cast<const MessageRecord *>(frame::methodTable.load(std::memory_order_acquire));
    jobject object = record->head.object;
    *record = *table;
    record->head.header.env = env;
    record->head.object = object;
    trace.leaving();
}

void ZMC_delete(BRXZMC *obj) {
    frame::RoutineTrace trace("ZMC_delete");
    if (!obj) return;
    if (MessageRecord *record = recordOf(obj)) {
        record->head.header.env->DeleteGlobalRef(record->head.object);
        std::free(record);
    }
    frame::releaseRuntime(headerOf(obj), nullptr);
    std::free(obj);
    trace.leaving();
}

// Fills the header and the function pointers of a new message object.
void setZMC(BRXZMC *obj, BRXRT fmrt, MessageRecord *record) {
    frame::RoutineTrace trace("setZMC");
    if (!obj || !record) {
        frame::trace(frame::kDetail, "ZMC::setZMC: NULL parameter.");
        return;
    }
    frame::takeRuntime(headerOf(obj), fmrt, "setZMC");
    obj->record = record;
    obj->env = nullptr;
    obj->ZMC_delete = ZMC_delete;
#define ZMC_SET(name, kind) obj->name = &Messages::Operation<kUse_##name, kind>::run;
    ZMC_METHODS(ZMC_SET)
#undef ZMC_SET
    trace.leaving();
}

BRXZMC *createMessage(BRXRT fmrt, const char *sourceLogicalID, const char *msgType) {
    frame::RoutineTrace trace("ZMC_create");
    JNIEnv *env = nullptr;
    if (!frame::initialise(kTableLayout, fmrt, &env)) return nullptr;

    auto *record = static_cast<MessageRecord *>(std::calloc(1, sizeof(MessageRecord)));
    if (!record) return nullptr;
    copyZMC2ZMJ(fmrt, env, record);
    frame::trace(frame::kBasic, "ZMC::ZMC_create: Set JNIEnv <%lx>",
                 reinterpret_cast<unsigned long>(env));

    // NULL and "" both reach Java as null.
    const char *const texts[] = {sourceLogicalID, msgType};
    const frame::JavaStrings<2> strings(
        {fmrt, "ZMC_create", "ZMC_create"}, env,
        [&](std::size_t i) { return texts[i] && *texts[i] ? texts[i] : nullptr; },
        [](std::size_t i) { return frame::TextPlace{static_cast<int>(i) + 2}; });
    if (strings.refused()) {
        std::free(record);
        return nullptr;
    }
    // A string that could not be made leaves its exception pending: no call, the same record.
    frame::LocalRef<jobject> message(
        env, strings.failed() ? nullptr
                              : env->NewObject(record->head.header.javaClass,
                                               record->ids[kConstructor], strings[0], strings[1]));
    if (!message) {
        frame::recordFailure(fmrt, env, "ZMC_create", "ZMC_create",
                             {frame::Failure::Construction, nullptr, kDottedClass}, __LINE__);
        std::free(record);
        return nullptr;
    }
    record->head.object = env->NewGlobalRef(message.get());

    auto *obj = static_cast<BRXZMC *>(std::calloc(1, sizeof(BRXZMC)));
    if (!obj) {
        env->DeleteGlobalRef(record->head.object);
        std::free(record);
        return nullptr;
    }
    setZMC(obj, fmrt, record);
    trace.leaving();
    return obj;
}

ReplyResult::Result ReplyResult::finish(frame::CallContext &context, jobject result) {
    auto *obj = static_cast<BRXZMC *>(context.object);
    JNIEnv *env = context.env;
    frame::LocalRef<jobject> reply(env, result);
    BRXZMC *replyObject = nullptr;
    if (reply) {
        char *source = obj->getSourceLogicalID(obj);
        char *type = obj->getMsgType(obj);
        replyObject = createMessage(obj->fmrt, source, type);
        std::free(source);
        std::free(type);
        if (replyObject) {
            MessageRecord *record = recordOf(replyObject);
            env->DeleteGlobalRef(record->head.object);
            record->head.object = env->NewGlobalRef(reply.get());
        }
    }
    context.call.leaving();
    return replyObject;
}

}  // namespace

extern "C" {

BRX_EXPORT BRXZMC *BRXZMC_create(BRXRT fmrt, const char *sourceLogicalID, const char *msgType) {
    return createMessage(fmrt, sourceLogicalID, msgType);
}

BRX_EXPORT const char *BRXZMC_version(int detail) { return frame::version(detail); }

BRX_EXPORT int BRXZMC_setDebug(int level) { return frame::setDebug(level); }

}  // extern "C"
