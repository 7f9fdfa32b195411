// The RFC server's upcalls into Java: the global server function, the transaction-control
// callbacks and the transaction barrier, which the RFC library calls on the dispatching thread.
#include <jni.h>

#include <cstring>
#include <mutex>

#include "bridge_errors.h"
#include "java_class_cache.h"
#include "jni_support.h"
#include "native_objects.h"
#include "rfc_server_state.h"

using namespace rfcbridge;

namespace {

// The slot of the calling thread while it dispatches: the callbacks run on that thread inside
// RfcDispatch. None outside dispatch_n, or when the slot was accepted by another thread.
ServerSlot *callingThreadSlot() {
    ServerSlot *slot = dispatchingSlot;
    return slot && pthread_equal(slot->thread, pthread_self()) ? slot : nullptr;
}

// The methods the callbacks call. Every receiver is an RfcServerThread, whose methods they
// are, so the IDs of that class serve every subclass: the calls dispatch virtually.
jnicore::CachedClass serverThreadClass("com/tarvik/sap/bapi/rfcserver/RfcServerThread");
jnicore::CachedMethod executeMethod(serverThreadClass, "execute", "([B)V");
jnicore::CachedMethod checkMethod(serverThreadClass, "checkTransactionId", "([B)I");
jnicore::CachedMethod commitMethod(serverThreadClass, "commit", "([B)I");
jnicore::CachedMethod rollbackMethod(serverThreadClass, "rollback", "([B)I");
jnicore::CachedMethod confirmMethod(serverThreadClass, "confirmTransactionId", "([B)V");
jnicore::CachedMethod awaitCommitsMethod(serverThreadClass, "awaitCommits", "()I");

// The receiver's `method` called with `text` as a byte array. Every local reference is
// released before it returns, since one dispatch_n serves any number of requests. False, after
// raising `failure` with `routine`, when the class, method or array is not obtained.
template <typename Call>
bool callReceiver(const ServerSlot &slot, jnicore::CachedMethod &method, const char *text,
                  ErrorText failure, const char *routine, Call call) {
    JNIEnv *env = slot.env;
    const jmethodID id = method.get(env);
    const auto length = static_cast<jsize>(std::strlen(text));
    const LocalRef<jbyteArray> bytes(env, id ? env->NewByteArray(length) : nullptr);
    if (!bytes) {
        raiseBridgeException(env, ErrorText::JniUnexpectedException, failure, routine);
        return false;
    }
    env->SetByteArrayRegion(bytes.get(), 0, length, reinterpret_cast<const jbyte *>(text));
    call(env, id, bytes.get());
    return true;
}

}  // namespace

namespace rfcbridge {

thread_local ServerSlot *dispatchingSlot = nullptr;

// The global server function: every request reaches Java's execute through it.
int globalServerFunction(RfcHandle handle) {
    ServerSlot *slot = callingThreadSlot();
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
        *slot, executeMethod, name, ErrorText::RfcServerJniCallFunction,
        "callJniFunctionForServerModule()", [&](JNIEnv *env, jmethodID method, jbyteArray bytes) {
            env->CallVoidMethod(slot->object, method, bytes);
        });
    // A module that threw has not answered: the caller is told it failed, and the exception
    // stays pending for the Java caller of dispatch_n.
    return called && !slot->env->ExceptionCheck() ? 0 : 1;
}

int transactionCallback(jnicore::CachedMethod &method, const char *tid) {
    ServerSlot *slot = callingThreadSlot();
    if (!slot || slot->env->ExceptionCheck()) return -1;
    jint result = -1;
    callReceiver(*slot, method, tid, ErrorText::RfcServerJniTrControl,
                 "callJniFunctionForTransactionControl()",
                 [&](JNIEnv *env, jmethodID id, jbyteArray bytes) {
                     result = env->CallIntMethod(slot->object, id, bytes);
                 });
    // A method that threw gave no answer: the transaction is not run or not committed.
    return slot->env->ExceptionCheck() ? -1 : result;
}

int checkTransaction(const char *tid) { return transactionCallback(checkMethod, tid); }
int commitTransaction(const char *tid) { return transactionCallback(commitMethod, tid); }
int rollbackTransaction(const char *tid) { return transactionCallback(rollbackMethod, tid); }

void confirmTransaction(const char *tid) {
    ServerSlot *slot = callingThreadSlot();
    if (!slot || slot->env->ExceptionCheck()) return;
    callReceiver(*slot, confirmMethod, tid, ErrorText::RfcServerJniTrControl,
                 "callJniFunctionForTransactionControl()",
                 [&](JNIEnv *env, jmethodID id, jbyteArray bytes) {
                     env->CallVoidMethod(slot->object, id, bytes);
                 });
}

// Without a thread of the slot no commit was made here to wait for; once Java has thrown, the
// thread cannot be asked, and the answers are not sent.
int awaitCommits() {
    ServerSlot *slot = callingThreadSlot();
    if (!slot) return 0;
    JNIEnv *env = slot->env;
    if (env->ExceptionCheck()) return -1;
    const jmethodID id = awaitCommitsMethod.get(env);
    if (!id) {
        raiseBridgeException(env, ErrorText::JniUnexpectedException,
                             ErrorText::RfcServerJniTrControl,
                             "callJniFunctionForTransactionControl()");
        return -1;
    }
    const jint result = env->CallIntMethod(slot->object, id);
    return env->ExceptionCheck() ? -1 : result;
}

}  // namespace rfcbridge
