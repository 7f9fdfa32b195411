// JniSettings: the settings record, the global monitor and the RFC library's start.
#include <jni.h>

#include <cstdlib>

#include "bridge_errors.h"
#include "jni_support.h"
#include "natives.h"
#include "records.h"

using namespace rfcbridge;

namespace rfcbridge {

// The two arrays are accepted and not read.
jlong JniSettings_initialize(JNIEnv *env, jobject receiver, const char *operation, jbyteArray,
                             jbyteArray) {
    HeapPtr<SettingsRecord> record(
        static_cast<SettingsRecord *>(std::calloc(1, sizeof(SettingsRecord))));
    jobject monitor = record ? env->NewGlobalRef(receiver) : nullptr;
    if (!monitor) {
        raiseOutOfMemory(env, operation);
        return 0;
    }
    record->globalMonitor = monitor;
    setGlobalMonitor(monitor);
    RfcInit();
    RfcAllowStartProgram(nullptr);
    return toHandle(record.release());
}

// Each record releases the reference it made. The global monitor is cleared only when it is
// this record's, so deleting an older record leaves a newer one's monitor in force.
void JniSettings_delete(JNIEnv *env, jobject, const char *, jlong handle) {
    HeapPtr<SettingsRecord> record(fromHandle<SettingsRecord>(handle));
    if (!record) return;
    releaseStructureCache(record->structureCache);
    forgetGlobalMonitor(record->globalMonitor);
    env->DeleteGlobalRef(record->globalMonitor);
}

}  // namespace rfcbridge
