// BRXZMC: C message objects over Java ZyrelMessage objects.
//
// ZMC_METHODS is the one list of the Java methods the binding calls, in the order of the
// function pointers of struct BRXZMC. It expands into the method identifiers, the table the
// initialisation resolves, the operations themselves and the checks that the public struct
// and the list agree.
#include "BRXZMC.h"

#include "frame.h"
#include "java_call.h"
#include "message_record.h"

#include <cstddef>
#include <cstdlib>

#define ZYREL_MESSAGE_PATH "com/tarvik/zyrel/adapters/tuk/kfs/ZyrelMessage"
#define STRING_ARG "Ljava/lang/String;"

// X(operation, kind): kinds are defined below and carry the Java signature.
#define ZMC_METHODS(X)                         \
    X(createReplyMsg, ReplyCreator)            \
    X(createXMLZyrelMsg, XmlExporter)          \
    X(getAckRequested, StringGetter)           \
    X(getAckRequestedIntValue, IntGetter)      \
    X(getBodyCategory, StringGetter)           \
    X(getBodyData, StringGetter)               \
    X(getBodySecondaryType, StringGetter)      \
    X(getBodyType, StringGetter)               \
    X(getCorrelationID, StringGetter)          \
    X(getDefaultUniqueID, StringGetter)        \
    X(getDeliveryCategory, StringGetter)       \
    X(getDestinationLogicalID, StringGetter)   \
    X(getEncryptionStatus, BooleanGetter)      \
    X(getExpirationTimeStamp, LongGetter)      \
    X(getGroupStatus, StringGetter)            \
    X(getMsgHeaderVersion, StringGetter)       \
    X(getMsgSize, LongGetter)                  \
    X(getMsgType, StringGetter)                \
    X(getProcessingCategory, StringGetter)     \
    X(getPublicationTopic, StringGetter)       \
    X(getQosPolicy, StringGetter)              \
    X(getRespondToLogicalID, StringGetter)     \
    X(getSessionID, StringGetter)              \
    X(getSourceLogicalID, StringGetter)        \
    X(getTimeStamp, LongGetter)                \
    X(getTransactionID, StringGetter)          \
    X(getUniqueMsgID, StringGetter)            \
    X(getUserArea, UserAreaGetter)             \
    X(parseXMLToAttrib, XmlParser)             \
    X(setAckRequested, StringSetter)           \
    X(setAckRequestedIntValue, IntSetter)      \
    X(setBodyCategory, StringSetter)           \
    X(setBodyData, StringSetter)               \
    X(setBodySecondaryType, StringSetter)      \
    X(setBodyType, StringSetter)               \
    X(setCorrelationID, StringSetter)          \
    X(setDeliveryCategory, StringSetter)       \
    X(setDestinationLogicalID, StringSetter)   \
    X(setEncryptionStatus, BooleanSetter)      \
    X(setExpirationTimeStamp, LongSetter)      \
    X(setGroupStatus, StringSetter)            \
    X(setMsgHeaderVersion, StringSetter)       \
    X(setMsgSize, LongSetter)                  \
    X(setMsgType, StringSetter)                \
    X(setProcessingCategory, StringSetter)     \
    X(setPublicationTopic, StringSetter)       \
    X(setQosPolicy, StringSetter)              \
    X(setRespondToLogicalID, StringSetter)     \
    X(setSessionID, StringSetter)              \
    X(setSourceLogicalID, StringSetter)        \
    X(setTimeStamp, LongSetter)                \
    X(setTransactionID, StringSetter)          \
    X(setUniqueMsgID, StringSetter)            \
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

MessageRecord *recordOf(BRXZMC *obj) { return static_cast<MessageRecord *>(obj->record); }

// ---- Kinds of operation -------------------------------------------------------------------
// A kind gives the Java signature, the failure results, how the C arguments are passed to the
// Java call, and how the Java result becomes the C result (taking the leaving line with it).

// String results; getUserArea (TracesText) also traces the reference it got and the characters
// it copied.
template <bool TracesText>
struct StringResult {
    using Result = char *;
    static constexpr const char *signature = "()" STRING_ARG;
    static constexpr Result nullObject = nullptr;
    static constexpr Result javaFailure = nullptr;
    static jobject invoke(frame::CallContext &context, jobject target, jmethodID id) {
        return context.env->CallObjectMethod(target, id);
    }
    // A null Java string gives NULL, without the leaving line.
    static Result finish(const frame::JavaCall &call, BRXZMC *obj, JNIEnv *env, jobject result) {
        frame::LocalRef<jstring> text(env, static_cast<jstring>(result));
        if constexpr (TracesText) {
            frame::trace(frame::kDetail, "%s%s: calling GetStringUTFChars  <%lx>",
                         frame::kBinding.tracePrefix, call.operation(),
                         reinterpret_cast<unsigned long>(result));
        }
        if (!text) return nullptr;
        char *copy = frame::copyJavaString(call, obj->fmrt, env, text.get());
        if (!copy) return nullptr;
        if constexpr (TracesText) {
            frame::trace(frame::kDetail, "%s%s: back from calling GetStringUTFChars  userarea<%s>",
                         frame::kBinding.tracePrefix, call.operation(), copy);
        }
        call.leaving();
        return copy;
    }
};
using StringGetter = StringResult<false>;
using UserAreaGetter = StringResult<true>;

struct IntGetter {
    using Result = int;
    static constexpr const char *signature = "()I";
    static constexpr Result nullObject = -1;
    static constexpr Result javaFailure = -1;
    static jint invoke(frame::CallContext &context, jobject target, jmethodID id) {
        return context.env->CallIntMethod(target, id);
    }
    static Result finish(const frame::JavaCall &call, BRXZMC *, JNIEnv *, jint value) {
        call.leaving();
        return value;
    }
};

struct BooleanGetter : IntGetter {
    static constexpr const char *signature = "()Z";
    static jint invoke(frame::CallContext &context, jobject target, jmethodID id) {
        return frame::cBoolean(context.env->CallBooleanMethod(target, id));
    }
};

struct LongGetter : IntGetter {
    static constexpr const char *signature = "()J";
    static jint invoke(frame::CallContext &context, jobject target, jmethodID id) {
        return frame::cLong(context.env->CallLongMethod(target, id));
    }
};

// Setters return 1 on success, 0 when Java threw, -1 for a NULL object.
struct Setter {
    using Result = int;
    static constexpr Result nullObject = -1;
    static constexpr Result javaFailure = 0;
    static Result finish(const frame::JavaCall &call, BRXZMC *, JNIEnv *, bool) {
        call.leaving();
        return 1;
    }
};

struct StringSetter : Setter {
    static constexpr const char *signature = "(" STRING_ARG ")V";
    // False when the Java string could not be made: the call is skipped and the pending
    // exception is recorded like one thrown by the method. A refused text fails the context.
    static bool invoke(frame::CallContext &context, jobject target, jmethodID id, const char *value) {
        frame::JavaString text(context.textOwner(), context.env, value, {context.nextParameter()});
        context.failed = text.refused();
        if (text.failed()) return false;
        context.env->CallVoidMethod(target, id, text.get());
        return true;
    }
};

// parseXMLToAttrib refuses a NULL text before calling Java.
struct XmlParser : StringSetter {
    static bool refuses(const char *xml) { return xml == nullptr; }
};

// A setter of a value that is an int in C, passed on as the Java type its conversion makes.
template <const char *Signature, auto toJava>
struct ValueSetter : Setter {
    static constexpr const char *signature = Signature;
    static bool invoke(frame::CallContext &context, jobject target, jmethodID id, int value) {
        context.env->CallVoidMethod(target, id, toJava(value));
        return true;
    }
};
constexpr char kIntSetterSignature[] = "(I)V";
constexpr char kBooleanSetterSignature[] = "(Z)V";
constexpr char kLongSetterSignature[] = "(J)V";
using IntSetter = ValueSetter<kIntSetterSignature, frame::javaInt>;
using BooleanSetter = ValueSetter<kBooleanSetterSignature, frame::javaBoolean>;
using LongSetter = ValueSetter<kLongSetterSignature, frame::javaLong>;

struct XmlExporter : StringGetter {
    // Shows where the call goes before making it.
    static void announce(const frame::JavaCall &call, BRXZMC *obj) {
        frame::trace(frame::kDetail, "%s%s:  env<%lx> c2Jem<%lx> createXMLZyrelMsg<%s>",
                     frame::kBinding.tracePrefix, call.operation(),
                     reinterpret_cast<unsigned long>(recordOf(obj)->head.header.env),
                     reinterpret_cast<unsigned long>(obj->record), call.operation());
    }
};

struct ReplyCreator {
    using Result = BRXZMC *;
    static constexpr const char *signature =
        "(" STRING_ARG STRING_ARG STRING_ARG STRING_ARG STRING_ARG ")L" ZYREL_MESSAGE_PATH ";";
    static constexpr Result nullObject = nullptr;
    static constexpr Result javaFailure = nullptr;
    static jobject invoke(frame::CallContext &context, jobject target, jmethodID id, const char *str1,
                          const char *str2, const char *str3, const char *str4, const char *str5) {
        const char *const texts[] = {str1, str2, str3, str4, str5};
        const frame::JavaStrings<5> strings(
            context.textOwner(), context.env, [&](std::size_t i) { return texts[i]; },
            [&](std::size_t) { return frame::TextPlace{context.nextParameter()}; });
        context.failed = strings.refused();
        if (strings.failed()) return nullptr;
        return context.env->CallObjectMethod(target, id, strings[0], strings[1], strings[2], strings[3], strings[4]);
    }
    static Result finish(const frame::JavaCall &call, BRXZMC *obj, JNIEnv *env, jobject result);
};

// ---- The method table -----------------------------------------------------------------------

constexpr frame::JavaMethod kJavaMethods[kMethodCount] = {
    {"<init>", "(" STRING_ARG STRING_ARG ")V", false},
#define ZMC_JAVA_METHOD(name, kind) {#name, kind::signature, false},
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

// ---- The call discipline --------------------------------------------------------------------

template <class Kind>
concept Refusing = requires(const char *text) { Kind::refuses(text); };
template <class Kind>
concept Announcing = requires(const frame::JavaCall &call, BRXZMC *obj) { Kind::announce(call, obj); };

// One operation: entering line, NULL refusal, the Java call on the message's own object,
// the "return from" line, the exception record, and the result conversion of its kind.
template <MethodId Id, class Kind>
struct Operation {
    template <class... Args>
    static typename Kind::Result run(BRXZMC *obj, Args... args) {
        frame::JavaCall call(kJavaMethods[Id].name, kDottedClass, false);
        if (!obj) return Kind::nullObject;
        if constexpr (Refusing<Kind>) {
            if (Kind::refuses(args...)) return Kind::nullObject;
        }
        if constexpr (Announcing<Kind>) Kind::announce(call, obj);
        MessageRecord *record = recordOf(obj);
        JNIEnv *env = record->head.header.env;
        frame::CallContext context{call, obj->fmrt, env};
        auto result = Kind::invoke(context, record->head.object, record->ids[Id], args...);
        if (context.failed) return Kind::javaFailure;  // a refused text, already recorded
        call.returned();
        if (call.threw(obj->fmrt, env)) return Kind::javaFailure;
        return Kind::finish(call, obj, env, result);
    }
};

// The function pointers of struct BRXZMC follow its header in the order of ZMC_METHODS.
constexpr std::size_t kFirstOperationOffset = offsetof(BRXZMC, ZMC_delete) + sizeof(void *);
static_assert(offsetof(BRXZMC, ZMC_delete) == sizeof(frame::ObjectHeader));
#define ZMC_POSITION(name, kind)                                                     \
    static_assert(offsetof(BRXZMC, name) ==                                          \
                  kFirstOperationOffset + (k_##name - 1) * sizeof(void *), #name);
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
    const auto *table = static_cast<const MessageRecord *>(frame::methodTable.load(std::memory_order_acquire));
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
#define ZMC_SET(name, kind) obj->name = &Operation<k_##name, kind>::run;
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
    frame::trace(frame::kBasic, "ZMC::ZMC_create: Set JNIEnv <%lx>", reinterpret_cast<unsigned long>(env));

    // NULL and "" both reach Java as null.
    const char *const texts[] = {sourceLogicalID, msgType};
    const frame::JavaStrings<2> strings(
        {fmrt, "ZMC_create", "ZMC_create"}, env, [&](std::size_t i) { return texts[i] && *texts[i] ? texts[i] : nullptr; },
        [](std::size_t i) { return frame::TextPlace{static_cast<int>(i) + 2}; });
    if (strings.refused()) {
        std::free(record);
        return nullptr;
    }
    // A string that could not be made leaves its exception pending: no call, the same record.
    frame::LocalRef<jobject> message(
        env, strings.failed() ? nullptr
                              : env->NewObject(record->head.header.javaClass, record->ids[kConstructor],
                                               strings[0], strings[1]));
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

ReplyCreator::Result ReplyCreator::finish(const frame::JavaCall &call, BRXZMC *obj, JNIEnv *env,
                                          jobject result) {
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
    call.leaving();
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
