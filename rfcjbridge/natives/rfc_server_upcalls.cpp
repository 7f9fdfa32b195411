// The RFC server's upcalls into Java: the global server function and the transaction-control
// callbacks, which the RFC library calls on the dispatching thread.
#include <jni.h>

#include <cstring>
#include <mutex>

#include "bridge_errors.h"
#include "jni_support.h"
#include "records.h"
#include "rfc_server_state.h"

using namespace rfcbridge;

namespace {

// The slot of the calling thread while it dispatches: the callbacks run on that thread inside
// RfcDispatch. None outside dispatch_n, or when the slot was accepted by another thread.
RfcServerConnection *callingThreadSlot() {
    RfcServerConnection *slot = dispatchingSlot;
    return slot && pthread_equal(slot->thread, pthread_self()) ? slot : nullptr;
}

// The receiver's method `name` called with `text` as a byte array. Every local reference is
// released before it returns, since one dispatch_n serves any number of requests. False, after
// raising `failure` with `routine`, when the class, method or array is not obtained.
template <typename Call>
bool callReceiver(const RfcServerConnection &slot, const char *name, const char *signature,
                  const char *text, ErrorText failure, const char *routine, Call call) {
    JNIEnv *env = slot.env;
    const LocalRef<jclass> type(env, env->GetObjectClass(slot.object));
    const jmethodID method = type ? env->GetMethodID(type.get(), name, signature) : nullptr;
    const LocalRef<jbyteArray> bytes(
        env, method ? env->NewByteArray(static_cast<jsize>(std::strlen(text))) : nullptr);
    if (!bytes) {
        raiseBridgeException(env, ErrorText::JniUnexpectedException, failure, routine);
        return false;
    }
    env->SetByteArrayRegion(bytes.get(), 0, env->GetArrayLength(bytes.get()),
                            reinterpret_cast<const jbyte *>(text));
    call(env, method, bytes.get());
    return true;
}

}  // namespace

namespace rfcbridge {

thread_local RfcServerConnection *dispatchingSlot = nullptr;

// The global server function: every request reaches Java's execute through it.
int globalServerFunction(RfcHandle handle) {
    RfcServerConnection *slot = callingThreadSlot();
    if (!slot) return 1;
    // Once Java has thrown, no further Java call is made in this dispatch.
    if (slot->env->ExceptionCheck()) return 1;
    char name[32] = "";
    const int code = RfcGetName(handle, name);
    if (code != 0) return code;
    if (slot->handle != handle) {
        const std::lock_guard<std::mutex> lock(serverLock);
        slot->handle = handle;
    }
    const bool called = callReceiver(
        *slot, "execute", "([B)V", name, ErrorText::RfcServerJniCallFunction,
        "callJniFunctionForServerModule()", [&](JNIEnv *env, jmethodID method, jbyteArray bytes) {
            env->CallVoidMethod(slot->object, method, bytes);
        });
    // A module that threw has not answered: the caller is told it failed, and the exception
    // stays pending for the Java caller of dispatch_n.
    return called && !slot->env->ExceptionCheck() ? 0 : 1;
}

int transactionCallback(const char *method, const char *tid) {
    RfcServerConnection *slot = callingThreadSlot();
    if (!slot || slot->env->ExceptionCheck()) return -1;
    jint result = -1;
    callReceiver(*slot, method, "([B)I", tid, ErrorText::RfcServerJniTrControl,
                 "callJniFunctionForTransactionControl()",
                 [&](JNIEnv *env, jmethodID id, jbyteArray bytes) {
                     result = env->CallIntMethod(slot->object, id, bytes);
                 });
    // A method that threw gave no answer: the transaction is not run or not committed.
    return slot->env->ExceptionCheck() ? -1 : result;
}

int checkTransaction(const char *tid) { return transactionCallback("checkTransactionId", tid); }
int commitTransaction(const char *tid) { return transactionCallback("commit", tid); }
int rollbackTransaction(const char *tid) { return transactionCallback("rollback", tid); }

void confirmTransaction(const char *tid) {
    RfcServerConnection *slot = callingThreadSlot();
    if (!slot || slot->env->ExceptionCheck()) return;
    callReceiver(*slot, "confirmTransactionId", "([B)V", tid, ErrorText::RfcServerJniTrControl,
                 "callJniFunctionForTransactionControl()",
                 [&](JNIEnv *env, jmethodID id, jbyteArray bytes) {
                     env->CallVoidMethod(slot->object, id, bytes);
                 });
}

}  // namespace rfcbridge
