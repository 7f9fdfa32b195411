// JniSettings: the settings record, the global monitor and the RFC library's start.
#include <jni.h>

#include <cstdlib>

#include "bridge_errors.h"
#include "jni_support.h"
#include "records.h"

using namespace rfcbridge;

extern "C" {

// The two arrays are accepted and not read.
JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_JniSettings_initialize(JNIEnv *env,
                                                                            jobject receiver,
                                                                            jbyteArray,
                                                                            jbyteArray) {
    constexpr char operation[] = "initialize(byte[], byte[])";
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
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_JniSettings_delete(JNIEnv *env, jobject,
                                                                       jlong handle) {
    HeapPtr<SettingsRecord> record(fromHandle<SettingsRecord>(handle));
    if (!record) return;
    releaseStructureCache(record->structureCache);
    forgetGlobalMonitor(record->globalMonitor);
    env->DeleteGlobalRef(record->globalMonitor);
}

}  // extern "C"
