// BRXCSRC: document handles, each holding a global reference to a Java document.
#include "brx_runtime.h"
#include "jvm_thread.h"

#include <cstdlib>
#include <memory>

namespace {

// A global reference lives only as long as its JVM does, and any thread may release it.
void releaseGlobalRef(jobject ref) {
    JavaVM *vm = brx::existingJavaVM();
    JNIEnv *env = vm != nullptr ? brx::threadEnv(vm) : nullptr;
    if (env != nullptr) env->DeleteGlobalRef(ref);
}

}  // namespace

extern "C" {

BRXCSRC BRXCSRC_create(BRXRT) {
    const auto freeBlock = [](void *block) { std::free(block); };
    std::unique_ptr<BRXCSRCHandle, decltype(freeBlock)> handle(
        static_cast<BRXCSRCHandle *>(std::calloc(1, sizeof(BRXCSRCHandle))), freeBlock);
    if (!handle) return nullptr;
    handle->record = static_cast<BRXCSRCRecord *>(std::calloc(1, sizeof(BRXCSRCRecord)));
    return handle->record != nullptr ? handle.release() : nullptr;
}

void BRXCSRC_delete(BRXCSRC handle) {
    if (handle == nullptr) return;
    if (BRXCSRCRecord *record = handle->record) {
        if (record->document != nullptr) releaseGlobalRef(record->document);
        std::free(record);
    }
    std::free(handle);
}

}  // extern "C"
