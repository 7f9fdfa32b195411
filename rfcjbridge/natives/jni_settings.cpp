// JniSettings: the native settings, the global monitor and the RFC library's start.
#include <jni.h>

#include <cstdlib>

#include "bridge_errors.h"
#include "jni_support.h"
#include "native_objects.h"
#include "natives.h"

using namespace rfcbridge;

namespace rfcbridge {

// The two arrays are accepted and not read.
jlong JniSettings_initialize(JNIEnv *env, jobject receiver, const char *operation, jbyteArray,
                             jbyteArray) {
    HeapPtr<NativeSettings> native(
        static_cast<NativeSettings *>(std::calloc(1, sizeof(NativeSettings))));
    jobject monitor = native ? env->NewGlobalRef(receiver) : nullptr;
    if (!monitor) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    native->globalMonitor = monitor;
    setGlobalMonitor(monitor);
    RfcInit();
    RfcAllowStartProgram(nullptr);
    return toHandle(native.release());
}

// Each native object releases the reference it made. The global monitor is cleared only when it is
// this native object's, so deleting an older native object leaves a newer one's monitor in force.
void JniSettings_delete(JNIEnv *env, jobject, const char *, jlong handle) {
    HeapPtr<NativeSettings> native(fromHandle<NativeSettings>(handle));
    if (!native) return;
    releaseStructureCache(native->structureCache);
    forgetGlobalMonitor(native->globalMonitor);
    env->DeleteGlobalRef(native->globalMonitor);
}

}  // namespace rfcbridge
