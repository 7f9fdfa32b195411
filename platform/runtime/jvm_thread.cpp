/*
 * Gives each thread its environment in the process's single JVM, attaching a detached thread as a
 * daemon. A thread_local Attachment remembers the JVM a thread was attached to, so that the thread
 * is detached when it exits.
 */
#include "jvm_thread.h"

namespace brx {
namespace {

class Attachment {
public:
    ~Attachment() {
        if (vm_) vm_->DetachCurrentThread();
    }
    void attachedTo(JavaVM *vm) { vm_ = vm; }

private:
    JavaVM *vm_ = nullptr;
};

// Its destructor runs when the thread exits, and detaches the thread only after attachedTo has
// been called on it.
thread_local Attachment attachment;

}  // namespace

JavaVM *existingJavaVM() {
    JavaVM *vm = nullptr;
    jsize count = 0;
    // Asks for at most one JVM; an error or a count of zero both give nullptr.
    if (JNI_GetCreatedJavaVMs(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
}

JNIEnv *threadEnv(JavaVM *vm) {
    void *env = nullptr;
    switch (vm->GetEnv(&env, kJniVersion)) {
    case JNI_OK: return static_cast<JNIEnv *>(env);
    case JNI_EDETACHED:
        if (vm->AttachCurrentThreadAsDaemon(&env, nullptr) != JNI_OK) return nullptr;
        detachAtThreadEnd(vm);
        return static_cast<JNIEnv *>(env);
    default: return nullptr;
    }
}

void detachAtThreadEnd(JavaVM *vm) { attachment.attachedTo(vm); }

}  // namespace brx
