// How the bridge reports failures to Java: every failure becomes a JRfcJniException, either in
// its bridge form (a kind and one to three details) or in its RFC form (the RFC library's return
// code, function name and error texts). Each raising routine leaves the exception pending and
// returns; the native method then releases what it took and returns its failure value.
#pragma once

#include <jni.h>

#include "rfc32.h"

namespace rfcbridge {

struct NativeConnection;

// The fixed vocabulary of kinds and details. The numbers never reach Java; the texts do.
#define RFCBRIDGE_ERROR_TEXTS(X)                                          \
    X(GetByteArrayElements, 1, "GetByteArrayElements()")                  \
    X(GetStringUTFChars, 2, "GetStringUTFChars()")                        \
    X(NewByteArray, 3, "NewByteArray()")                                  \
    X(NewStringUTF, 4, "NewStringUTF()")                                  \
    X(IllegalArgument2, 101, "IllegalArgument2")                          \
    X(JniNoConnectionException, 102, "JniNoConnectionException")          \
    X(JniInvalidDataType, 103, "JniInvalidDataType")                      \
    X(JniAPINullPointerException, 104, "JniAPINullPointerException")      \
    X(JniAPIOtherException, 105, "JniAPIOtherException")                  \
    X(JniBadBCDNumberFormat, 106, "JniBadBCDNumberFormat")                \
    X(JniOutOfMemory, 107, "JniOutOfMemory")                              \
    X(JniTableNullPointerException, 108, "JniTableNullPointerException")  \
    X(JniTableOtherException, 109, "JniTableOtherException")              \
    X(JniUnexpectedException, 110, "JniUnexpectedException")              \
    X(RfcServerNotInitialized, 111, "RFC_SERVER_NOT_INITIALIZED")         \
    X(RfcServerAlreadyInitialized, 112, "RFC_SERVER_ALREADY_INITIALIZED") \
    X(RfcServerInvalidConnection, 113, "RFC_SERVER_INVALID_CONNECTION")   \
    X(RfcServerInvalidPointer, 114, "RFC_SERVER_INVALID_POINTER")         \
    X(RfcServerJniCallFunction, 115, "RFC_SERVER_JNI_CALL_FUNCTION")      \
    X(RfcServerJniTrControl, 116, "RFC_SERVER_JNI_TRCONTROL")             \
    X(ByteArgumentNull, 201, "{byte[] argument = null}")                  \
    X(ByteNameNull, 202, "{byte[] name = null}")                          \
    X(ByteFieldNull, 203, "{byte[] field = null}")                        \
    X(ByteRowNull, 204, "{byte[] row = null}")                            \
    X(StringNameNull, 205, "{String name = null}")                        \
    X(StringFieldNull, 206, "{String field = null}")

enum class ErrorText : int {
#define RFCBRIDGE_ERROR_ENUM(name, code, text) name = code,
    RFCBRIDGE_ERROR_TEXTS(RFCBRIDGE_ERROR_ENUM)
#undef RFCBRIDGE_ERROR_ENUM
};

const char *errorText(ErrorText code);

// The name of an RFC type number as the "JniInvalidDataType" details give it.
const char *rfcTypeName(int type);

// Throws the bridge form with the kind and `count` details (1 to 3). A pending exception (left
// by the JNI call whose failure is being reported) is replaced.
void throwBridgeException(JNIEnv *env, const char *kind, const char *const *details, int count);

inline const char *detailText(ErrorText code) { return errorText(code); }
inline const char *detailText(const char *text) { return text; }

template <typename... Details>
void raiseBridgeException(JNIEnv *env, ErrorText kind, const Details &...details) {
    static_assert(sizeof...(Details) >= 1 && sizeof...(Details) <= 3,
                  "a bridge exception carries one, two or three details");
    const char *const texts[] = {detailText(details)...};
    throwBridgeException(env, errorText(kind), texts, static_cast<int>(sizeof...(Details)));
}

// "IllegalArgument2" with the detail "<argument> - <operation>".
void raiseIllegalArgument(JNIEnv *env, const char *argument, const char *operation);
inline void raiseIllegalArgument(JNIEnv *env, ErrorText argument, const char *operation) {
    raiseIllegalArgument(env, errorText(argument), operation);
}

// "IllegalArgument2" whose argument text is composed from a printf format, for arguments that
// are out of range rather than missing ("{int index = 7, entries = 3}").
void raiseIllegalArgumentf(JNIEnv *env, const char *operation, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// "JniUnexpectedException" with "JniOutOfMemory" and the operation text.
void raiseOutOfMemory(JNIEnv *env, const char *operation);

// The RFC form for a failed library call, as raiseRfcError throws it, without throwing it: a
// local reference, or null with the JVM's exception pending.
jthrowable newRfcError(JNIEnv *env, const char *function, int returnCode, const RfcErrorInfo &info);
// An array of `length` such, all null; null with the JVM's exception pending.
jobjectArray newRfcErrorArray(JNIEnv *env, jsize length);

// Throws the RFC form for a failed library call. Without `given`, the texts are the calling
// thread's last error, read with RfcLastErrorEx while `monitor` is held: the receiver for
// connection and table operations, the global monitor for getLastRfcException and the server.
// Return codes 3 and 6 mean the library dropped the connection, so `connection` (when given)
// loses its handle.
void raiseRfcError(JNIEnv *env, jobject monitor, NativeConnection *connection, const char *function,
                   int returnCode, const RfcErrorInfo *given = nullptr);

}  // namespace rfcbridge
