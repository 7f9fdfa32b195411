// Test hooks for the RFC error exception. No native method of the bridge yet calls an RFC
// library function that can fail, so these stand in for one: they give the calling thread a
// last error through the RFC layer's own setter, then call the bridge's raising routine (linked
// from the bridge's core library) with a native connection and return code of the test's choice.
#include <jni.h>

#include <cstdio>
#include <cstdlib>

#include "bridge_errors.h"
#include "hook_support.h"
#include "jni_support.h"
#include "native_objects.h"
#include "rfc32_internal.h"

using namespace rfcbridge;

extern "C" {

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_setLastError(JNIEnv *env, jclass,
                                                                               jint group,
                                                                               jstring key,
                                                                               jstring message) {
    rfc32SetLastError(group, Utf(env, key).get(), Utf(env, message).get());
}

// A native connection as Connection.initialize makes it, with the given RFC handle.
JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_connectionRecord(JNIEnv *,
                                                                                    jclass,
                                                                                    jint handle) {
    auto *native = static_cast<NativeConnection *>(std::calloc(1, sizeof(NativeConnection)));
    if (!native) return 0;
    native->handle = static_cast<RfcHandle>(handle);
    return toHandle(native);
}

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_connectionHandle(JNIEnv *, jclass,
                                                                                   jlong native) {
    return static_cast<jint>(fromHandle<NativeConnection>(native)->handle);
}

JNIEXPORT void JNICALL
Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_freeConnectionRecord(JNIEnv *, jclass, jlong native) {
    std::free(fromHandle<NativeConnection>(native));
}

// As a failing connection call raises: texts read from the last error under `monitor`.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_raiseRfcError(
    JNIEnv *env, jclass, jobject monitor, jlong connection, jstring function, jint returnCode) {
    raiseRfcError(env, monitor, fromHandle<NativeConnection>(connection), Utf(env, function).get(),
                  returnCode);
}

// As the transaction calls raise: with the error record the library filled.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_raiseRfcErrorWith(
    JNIEnv *env, jclass, jobject monitor, jlong connection, jstring function, jint returnCode,
    jint group, jstring key, jstring message) {
    RfcErrorInfo info{};
    info.group = group;
    std::snprintf(info.key, sizeof info.key, "%s", Utf(env, key).get());
    std::snprintf(info.message, sizeof info.message, "%s", Utf(env, message).get());
    raiseRfcError(env, monitor, fromHandle<NativeConnection>(connection), Utf(env, function).get(),
                  returnCode, &info);
}

// The bridge's out-of-memory report, which no test can provoke through a real allocation.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_raiseOutOfMemory(
    JNIEnv *env, jclass, jstring operation) {
    raiseOutOfMemory(env, Utf(env, operation).get());
}

// The text of a code of the bridge's fixed vocabulary.
JNIEXPORT jstring JNICALL Java_com_tarvik_sap_bapi_jni_RfcErrorHooks_errorText(JNIEnv *env, jclass,
                                                                               jint code) {
    return env->NewStringUTF(errorText(static_cast<ErrorText>(code)));
}

}  // extern "C"
