// Test-only natives: an RFC client made directly of the RFC layer's client calls, for the server
// tests to call the bridge's server through the real partner. Parameter and table lists are the
// bridge's own native objects, so the tests build them with RfcParameter and RfcTableParameter.
#include <jni.h>

#include "../../rfcjbridge/hooks/hook_support.h"
#include "native_objects.h"
#include "rfc32.h"
#include "rfc32_internal.h"

using namespace rfcbridge;

namespace {

// Gives the entries array of a parameter list, or null when fromHandle yields no record, so a test
// can leave out a list it has no use for and the RFC call gets null in its place.
RfcParameterEntry *parameters(jlong list) {
    auto *record = fromHandle<ParameterList>(list);
    return record ? record->entries : nullptr;
}

// The table-parameter counterpart of parameters, with the same null rule.
RfcTableEntry *tables(jlong list) {
    auto *record = fromHandle<TableParameterList>(list);
    return record ? record->entries : nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_open(JNIEnv *env, jclass,
                                                                           jstring connect) {
    // Utf keeps the connect text's characters alive until the function returns, which covers the
    // whole of RfcOpenEx.
    const Utf text(env, connect);
    // The handle crosses to Java as a jint, and close, callReceive, indirectCall and confirm cast
    // it back, so its value must fit in 32 bits.
    return static_cast<jint>(RfcOpenEx(text.get(), nullptr));
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_close(JNIEnv *, jclass,
                                                                            jint handle) {
    RfcClose(static_cast<RfcHandle>(handle));
}

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_callReceive(
    JNIEnv *env, jclass, jint handle, jstring function, jlong exporting, jlong importing,
    jlong tableList) {
    const Utf name(env, function);
    // The exception name the call hands back is not returned to Java; for return code 2 the tests
    // read it through lastErrorKey instead.
    char *exception = nullptr;
    return RfcCallReceive(static_cast<RfcHandle>(handle), name.get(), parameters(exporting),
                          parameters(importing), tables(tableList), &exception);
}

JNIEXPORT jstring JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_createTransactionId(
    JNIEnv *env, jclass, jint handle) {
    // Starts empty so the buffer holds a terminated text; when the call returns nonzero, Java gets
    // null rather than whatever the buffer holds.
    char tid[25] = "";
    if (RfcCreateTransID(static_cast<RfcHandle>(handle), tid) != 0) return nullptr;
    return env->NewStringUTF(tid);
}

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_indirectCall(
    JNIEnv *env, jclass, jint handle, jstring function, jlong exporting, jlong tableList,
    jstring transactionId) {
    const Utf name(env, function);
    const Utf tid(env, transactionId);
    // The transaction ID is meant to be one from createTransactionId, and the same text is then
    // passed to confirm, giving the order create, call, confirm.
    return RfcIndirectCallEx(static_cast<RfcHandle>(handle), name.get(), parameters(exporting),
                             tables(tableList), tid.get());
}

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_confirm(
    JNIEnv *env, jclass, jint handle, jstring transactionId) {
    const Utf tid(env, transactionId);
    return RfcConfirmTransID(static_cast<RfcHandle>(handle), tid.get());
}

// The calling thread's last error key: for return code 2, the ABAP exception's name.
JNIEXPORT jstring JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_lastErrorKey(JNIEnv *env,
                                                                                      jclass) {
    // Zeroed so the key is a terminated text even where the library leaves fields unset.
    RfcErrorInfo info{};
    RfcLastErrorEx(&info);
    return env->NewStringUTF(info.key);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_rfcserver_ClientHooks_setFeatures(JNIEnv *env,
                                                                                  jclass,
                                                                                  jstring words) {
    const Utf text(env, words);
    rfc32SetFeatures(text.get());
}

}  // extern "C"
