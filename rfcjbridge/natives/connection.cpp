// Connection: one RFC client connection. Every library call for a connection runs under the
// receiver's monitor, which the Java natives' declaration takes; a native object without a handle
// gets return code 1 without a library call, and a non-zero code becomes the RFC error exception
// (codes 3 and 6 clear the handle).
#include <jni.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bridge_errors.h"
#include "connection_access.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"

using namespace rfcbridge;

namespace {

constexpr int kNoHandle = 1;

RfcParameterEntry *parameterEntries(jlong list) {
    const auto *parameters = fromHandle<ParameterList>(list);
    return parameters ? parameters->entries : nullptr;
}

RfcTableEntry *tableEntries(jlong list) {
    const auto *tables = fromHandle<TableParameterList>(list);
    return tables ? tables->entries : nullptr;
}

// Runs one library call on the native object's handle; without a handle the library is not
// called and the code is 1. The receiver's monitor is held already: every native that calls the
// library is declared synchronized, which locks it in Java code, without a crossing of its own,
// and without the JNI monitor enter that would inflate it for every later call.
template <typename Call>
int onHandle(NativeConnection *native, Call &&call) {
    return native->handle == 0 ? kNoHandle : call(native->handle);
}

// onHandle, then the RFC error exception for a non-zero code.
template <typename Call>
int checkedCall(JNIEnv *env, NativeConnection *native, const char *function, Call &&call) {
    const int code = onHandle(native, call);
    if (code != 0) raiseRfcError(env, nullptr, native, function, code);
    return code;
}

// The common shape of call, callReceive, indirectCall and setCodePage: a required text (the
// function name or code page), then the checked library call. -1 after an argument error.
template <typename Call>
int textCall(JNIEnv *env, jlong connection, jbyteArray text, const char *operation,
             const char *function, Call &&call) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return -1;
    const TextArgument argument(
        env, text, {ErrorText::StringNameNull, operation, ErrorText::GetStringUTFChars});
    if (!argument) return -1;
    return checkedCall(env, native, function,
                       [&](RfcHandle h) { return call(h, argument.c_str(), native); });
}

// receive, listen and confirmTransID: no text, the checked library call.
template <typename Call>
int plainCall(JNIEnv *env, jlong connection, const char *operation, const char *function,
              Call &&call) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return -1;
    return checkedCall(env, native, function, [&](RfcHandle h) { return call(h, native); });
}

// The transaction bracket: the library fills the local error record, which the exception
// carries as it stands (all zero without a handle).
using TxFunction = int (*)(RfcHandle, int, int, void *, RfcErrorInfo *);
void transactionStep(JNIEnv *env, jlong connection, const char *operation, const char *function,
                     TxFunction step) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return;
    RfcErrorInfo info{};
    const int code = onHandle(
        native, [&](RfcHandle h) { return step(h, 0, 0, native->transactionArea, &info); });
    if (code != 0) raiseRfcError(env, nullptr, native, function, code, &info);
}

// Frees the native object after an optional last library call (close, abort).
template <typename Call>
void release(jlong connection, Call &&call) {
    HeapPtr<NativeConnection> native(fromHandle<NativeConnection>(connection));
    if (!native) return;
    onHandle(native.get(), [&](RfcHandle h) {
        call(h);
        return 0;
    });
}

// The bytes of a byte[] as a zero-terminated text: up to the first zero byte, or the whole
// array through a terminated copy.
const char *terminated(const ByteArrayElements &elements, std::string &copy) {
    const auto length = static_cast<size_t>(elements.length());
    if (std::memchr(elements.data(), '\0', length)) return elements.data();
    copy.assign(elements.data(), length);
    return copy.c_str();
}

}  // namespace

namespace rfcbridge {

jlong Connection_initialize(JNIEnv *env, jobject, const char *operation) {
    auto *native = static_cast<NativeConnection *>(std::calloc(1, sizeof(NativeConnection)));
    if (!native) raiseOutOfMemory(env, operation);
    return toHandle(native);
}

// An empty connect string reaches the library as NULL; only a null array is an argument error,
// with its own plain detail. A native object that still holds an open connection has it closed
// first: overwriting its handle would leave the connection open with nobody able to close it.
jint Connection_open(JNIEnv *env, jobject, const char *operation, jlong connection,
                     jbyteArray connect) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return -1;
    if (!connect) {
        raiseBridgeException(env, ErrorText::IllegalArgument2, "{connect_param=NULL}");
        return -1;
    }
    const ByteArrayElements elements(env, connect);
    if (elements.unavailable()) {
        raiseBridgeException(env, ErrorText::JniAPINullPointerException,
                             ErrorText::GetByteArrayElements);
        return -1;
    }
    std::string copy;
    const char *text = elements.absent() ? nullptr : terminated(elements, copy);
    RfcErrorInfo info{};
    const RfcHandle handle = RfcOpenEx(text, &info);
    if (handle != 0) {
        if (native->handle != 0) RfcClose(native->handle);
        native->handle = handle;
    }
    if (handle == 0) raiseRfcError(env, nullptr, native, "RfcOpenEx", 1);
    return static_cast<jint>(handle);
}

void Connection_close(JNIEnv *, jobject, const char *, jlong connection) {
    release(connection, [](RfcHandle h) { RfcClose(h); });
}

void Connection_drop(JNIEnv *, jobject, const char *, jlong connection) {
    std::free(fromHandle<NativeConnection>(connection));
}

// A text the JVM cannot give is passed as NULL rather than reported: the connection is being
// given up either way.
void Connection_abort(JNIEnv *env, jobject, const char *, jlong connection, jbyteArray text) {
    const ByteArrayElements elements(env, text);
    std::string copy;
    const char *reason = elements.length() > 0 ? terminated(elements, copy) : nullptr;
    release(connection, [&](RfcHandle h) { RfcAbort(h, reason); });
}

void Connection_call(JNIEnv *env, jobject, const char *operation, jlong connection,
                     jbyteArray function, jlong exporting, jlong tables) {
    textCall(env, connection, function, operation, "RfcCall",
             [&](RfcHandle h, const char *name, NativeConnection *) {
                 return RfcCall(h, name, parameterEntries(exporting), tableEntries(tables));
             });
}

jint Connection_callReceive(JNIEnv *env, jobject, const char *operation, jlong connection,
                            jbyteArray function, jlong exporting, jlong importing, jlong tables) {
    return textCall(env, connection, function, operation, "RfcCallReceive",
                    [&](RfcHandle h, const char *name, NativeConnection *) {
                        char *exception = nullptr;
                        return RfcCallReceive(h, name, parameterEntries(exporting),
                                              parameterEntries(importing), tableEntries(tables),
                                              &exception);
                    });
}

// callReceive after clearing the received values declared again for it (bit i for entry i), in
// the same crossing.
jint Connection_callReceiveClearing(JNIEnv *env, jobject receiver, const char *operation,
                                    jlong connection, jbyteArray function, jlong exporting,
                                    jlong importing, jlong importingClears, jlong tables) {
    // Without a list there is nothing to clear, and nothing to refuse.
    if (importing != 0)
        RfcParameter_clearValues(env, nullptr, operation, importing, importingClears);
    return Connection_callReceive(env, receiver, operation, connection, function, exporting,
                                  importing, tables);
}

jint Connection_receive(JNIEnv *env, jobject, const char *operation, jlong connection,
                        jlong importing, jlong tables) {
    return plainCall(
        env, connection, operation, "RfcReceive", [&](RfcHandle h, NativeConnection *) {
            char *exception = nullptr;
            return RfcReceive(h, parameterEntries(importing), tableEntries(tables), &exception);
        });
}

void Connection_indirectCall(JNIEnv *env, jobject, const char *operation, jlong connection,
                             jbyteArray function, jlong exporting, jlong tables) {
    textCall(env, connection, function, operation, "RfcIndirectCallEx",
             [&](RfcHandle h, const char *name, NativeConnection *native) {
                 return RfcIndirectCallEx(h, name, parameterEntries(exporting),
                                          tableEntries(tables), native->transactionId);
             });
}

jbyteArray Connection_createTransID(JNIEnv *env, jobject, const char *operation, jlong connection) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return nullptr;
    std::memset(native->transactionId, 0, sizeof native->transactionId);
    const int code = checkedCall(env, native, "RfcCreateTransID", [&](RfcHandle h) {
        return RfcCreateTransID(h, native->transactionId);
    });
    if (code != 0) return nullptr;
    return newByteArray(
        env, native->transactionId,
        static_cast<jsize>(strnlen(native->transactionId, sizeof native->transactionId)));
}

// An ID the application kept (a unit sent again after a crash) for the next indirectCall and
// confirmTransID, instead of a new one.
void Connection_setTransID(JNIEnv *env, jobject, const char *operation, jlong connection,
                           jbyteArray transactionId) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return;
    const ValueArgument id(env, transactionId, ErrorText::ByteFieldNull, operation);
    if (!id) return;
    const auto length = static_cast<std::size_t>(id.length());
    if (length == 0 || length >= sizeof native->transactionId ||
        std::memchr(id.data(), '\0', length)) {
        raiseIllegalArgument(env, "{byte[] transactionId: 1 to 24 bytes, no zero byte}", operation);
        return;
    }
    std::memset(native->transactionId, 0, sizeof native->transactionId);
    std::memcpy(native->transactionId, id.data(), length);
}

void Connection_confirmTransID(JNIEnv *env, jobject, const char *operation, jlong connection) {
    plainCall(env, connection, operation, "RfcConfirmTransID",
              [](RfcHandle h, NativeConnection *native) {
                  return RfcConfirmTransID(h, native->transactionId);
              });
}

// 0 (a reply is there), 1 (no handle) and 7 (not yet) are answers, not failures.
jint Connection_listen(JNIEnv *env, jobject, const char *operation, jlong connection) {
    NativeConnection *native = nativeConnection(env, connection, operation);
    if (!native) return -1;
    const int code = onHandle(native, [](RfcHandle h) { return RfcListen(h); });
    if (code != 0 && code != 1 && code != 7) raiseRfcError(env, nullptr, native, "RfcListen", code);
    return code;
}

void Connection_setCodePage(JNIEnv *env, jobject, const char *operation, jlong connection,
                            jbyteArray codePage) {
    textCall(
        env, connection, codePage, operation, "RfcSetCodePage",
        [](RfcHandle h, const char *text, NativeConnection *) { return RfcSetCodePage(h, text); });
}

void Connection_setRFCTraceLevel(JNIEnv *, jobject, const char *, jlong connection, jint level) {
    auto *native = fromHandle<NativeConnection>(connection);
    if (!native) return;
    onHandle(native, [&](RfcHandle h) {
        RfcSetTrace(h, level);
        return 0;
    });
}

void Connection_txStart(JNIEnv *env, jobject, const char *operation, jlong connection) {
    transactionStep(env, connection, operation, "RfcTxStart", RfcTxStart);
}

void Connection_txCommit(JNIEnv *env, jobject, const char *operation, jlong connection) {
    transactionStep(env, connection, operation, "RfcTxCommit", RfcTxCommit);
}

void Connection_txPrepare(JNIEnv *env, jobject, const char *operation, jlong connection) {
    transactionStep(env, connection, operation, "RfcTxPrepareToCommit", RfcTxPrepareToCommit);
}

void Connection_txAbort(JNIEnv *env, jobject, const char *operation, jlong connection) {
    transactionStep(env, connection, operation, "RfcTxAbort", RfcTxAbort);
}

}  // namespace rfcbridge
