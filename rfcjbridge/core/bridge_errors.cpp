/*
 * Turns bridge failures into pending Java JRfcJniException objects in one of two forms. The bridge
 * form joins a kind text and up to three detail texts from the ErrorText vocabulary; the RFC form
 * carries the library's return code, the function name, the error group and the key and message
 * texts. Every constructor lookup and object creation is checked, and on any failure the routine
 * returns and leaves the JVM's own exception pending. raiseRfcError also reads the thread's last
 * RFC error under a monitor and clears a connection's handle for codes that drop it.
 */
#include "bridge_errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "jni_support.h"
#include "native_objects.h"

namespace rfcbridge {
namespace {

constexpr char kExceptionClass[] = "com/tarvik/sap/bapi/jni/JRfcJniException";
// Constructor parameters: kind, integer code, detail array.
constexpr char kBridgeConstructor[] = "(Ljava/lang/String;I[Ljava/lang/String;)V";
// Constructor parameters: return code, function name, error group, key bytes, message bytes.
constexpr char kRfcConstructor[] = "(ILjava/lang/String;I[B[B)V";
// Every bridge exception carries this integer beside its kind.
constexpr jint kBridgeExceptionCode = 1;

// Indexed by RFC type number; 11 has no name of its own.
constexpr const char *kRfcTypeNames[] = {
    "RFCTYPE_CHAR",    "RFCTYPE_DATE",          "RFCTYPE_BCD",         "RFCTYPE_TIME",
    "RFCTYPE_BYTE",    "RFCTYPE_ITAB",          "RFCTYPE_NUM",         "RFCTYPE_FLOAT",
    "RFCTYPE_INT",     "RFCTYPE_INT2",          "RFCTYPE_INT1",        "unknown",
    "RFCTYPE_DATE_1",  "RFCTYPE_DATE_2",        "RFCTYPE_NULL",        "RFCTYPE_WIDE_2",
    "RFCTYPE_WIDE_4",  "RFCTYPE_STRUCTURE",     "RFCTYPE_ABAP4OBJECT", "RFCTYPE_IUNKNOWN",
    "RFCTYPE_WSTRING", "RFCTYPE_SAPAUTOMATION", "RFCTYPE_STUB",        "RFCTYPE_WIRE_OBJECT",
};

// The exception class and one of its constructors, looked up afresh for every exception.
struct ExceptionConstructor {
    // When FindClass fails, the constructor stays null with the JVM's exception pending, and
    // callers test only the constructor.
    ExceptionConstructor(JNIEnv *env, const char *signature)
        : type(env, env->FindClass(kExceptionClass)),
          constructor(type ? env->GetMethodID(type.get(), "<init>", signature) : nullptr) {}
    LocalRef<jclass> type;
    jmethodID constructor;
};

// A null exception, left by a failed construction, throws nothing, so the exception from that
// failure stays pending.
void throwNew(JNIEnv *env, jobject exception) {
    LocalRef<jthrowable> throwable(env, static_cast<jthrowable>(exception));
    if (throwable) env->Throw(throwable.get());
}

jbyteArray textBytes(JNIEnv *env, const char *field, size_t fieldSize) {
    // strnlen stops at fieldSize, so a text that fills its buffer without a terminating zero is
    // not read past; an empty text gives an empty array.
    const auto length = static_cast<jsize>(strnlen(field, fieldSize));
    jbyteArray array = env->NewByteArray(length);
    if (array && length > 0) {
        env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte *>(field));
    }
    return array;
}

}  // namespace

// The cases are generated from the same list as the enum, so every listed value has its text; any
// other value gives "".
const char *errorText(ErrorText code) {
    switch (code) {
#define RFCBRIDGE_ERROR_CASE(name, number, text) \
    case ErrorText::name: return text;
        RFCBRIDGE_ERROR_TEXTS(RFCBRIDGE_ERROR_CASE)
#undef RFCBRIDGE_ERROR_CASE
    }
    return "";
}

// -1 is given its own name; 11 and numbers outside the table give "unknown", and 8 gives
// "RFCTYPE_INT".
const char *rfcTypeName(int type) {
    if (type == -1) return "UNINITIALIZED";
    if (type < 0 || type >= static_cast<int>(std::size(kRfcTypeNames))) return "unknown";
    return kRfcTypeNames[type];
}

void throwBridgeException(JNIEnv *env, const char *kind, const char *const *details, int count) {
    // The failure being reported may have left a JVM exception pending (an OutOfMemoryError
    // behind a null array); the bridge's exception takes its place.
    env->ExceptionClear();
    // Each step below returns on failure, leaving the JVM's exception from that step pending in
    // place of the bridge exception.
    ExceptionConstructor exception(env, kBridgeConstructor);
    if (!exception.constructor) return;
    LocalRef<jclass> stringType(env, env->FindClass("java/lang/String"));
    if (!stringType) return;
    LocalRef<jobjectArray> detailArray(env, env->NewObjectArray(count, stringType.get(), nullptr));
    if (!detailArray) return;
    LocalRef<jstring> kindString(env, env->NewStringUTF(kind));
    if (!kindString) return;
    // A single detail that cannot be made abandons the whole exception.
    for (int i = 0; i < count; ++i) {
        LocalRef<jstring> detail(env, env->NewStringUTF(details[i]));
        if (!detail) return;
        env->SetObjectArrayElement(detailArray.get(), i, detail.get());
    }
    throwNew(env, env->NewObject(exception.type.get(), exception.constructor, kindString.get(),
                                 kBridgeExceptionCode, detailArray.get()));
}

void raiseIllegalArgument(JNIEnv *env, const char *argument, const char *operation) {
    char detail[512];
    // A detail longer than 511 characters is truncated.
    std::snprintf(detail, sizeof detail, "%s - %s", argument, operation);
    raiseBridgeException(env, ErrorText::IllegalArgument2, detail);
}

void raiseIllegalArgumentf(JNIEnv *env, const char *operation, const char *format, ...) {
    char argument[256];
    va_list values;
    va_start(values, format);
    // A composed argument is truncated to 255 characters.
    std::vsnprintf(argument, sizeof argument, format, values);
    va_end(values);
    raiseIllegalArgument(env, argument, operation);
}

void raiseOutOfMemory(JNIEnv *env, const char *operation) {
    raiseBridgeException(env, ErrorText::JniUnexpectedException, ErrorText::JniOutOfMemory,
                         operation);
}

// Unlike raiseRfcError, this leaves any pending exception alone, and the key and message are cut
// at their first zero byte.
jthrowable newRfcError(JNIEnv *env, const char *function, int returnCode,
                       const RfcErrorInfo &info) {
    ExceptionConstructor exception(env, kRfcConstructor);
    if (!exception.constructor) return nullptr;
    LocalRef<jstring> functionName(env, env->NewStringUTF(function));
    if (!functionName) return nullptr;
    LocalRef<jbyteArray> key(env, textBytes(env, info.key, sizeof info.key));
    if (!key) return nullptr;
    LocalRef<jbyteArray> message(env, textBytes(env, info.message, sizeof info.message));
    if (!message) return nullptr;
    return static_cast<jthrowable>(env->NewObject(
        exception.type.get(), exception.constructor, static_cast<jint>(returnCode),
        functionName.get(), static_cast<jint>(info.group), key.get(), message.get()));
}

jobjectArray newRfcErrorArray(JNIEnv *env, jsize length) {
    const LocalRef<jclass> type(env, env->FindClass(kExceptionClass));
    return type ? env->NewObjectArray(length, type.get(), nullptr) : nullptr;
}

void raiseRfcError(JNIEnv *env, jobject monitor, NativeConnection *connection, const char *function,
                   int returnCode, const RfcErrorInfo *given) {
    // Most JNI calls must not run with an exception pending, so a leftover one is cleared before
    // the lookups below.
    env->ExceptionClear();
    RfcErrorInfo info{};
    if (given) {
        info = *given;
    } else {
        // The last error is read while the guard's scope is open; that scope ends before any Java
        // object is built.
        const auto guard = Monitor::held(env, monitor);
        RfcLastErrorEx(&info);
    }
    // The handle is cleared before throwing, so callers see a dropped connection even when
    // building the exception fails.
    if (connection && (returnCode == 3 || returnCode == 6)) connection->handle = 0;
    throwNew(env, newRfcError(env, function, returnCode, info));
}

}  // namespace rfcbridge
