// Test hooks for tables: what the JUnit suite must see beneath the Java API to check the row
// cache and the structure cache (the RFC layer's call counts and installed layouts, a table
// native object's field arrays, a table-parameter entry's descriptor words).
#include <jni.h>

#include "hook_support.h"
#include "native_objects.h"
#include "rfc32_tables.h"

using namespace rfcbridge;

namespace {

NativeTable &table(jlong native) { return *fromHandle<NativeTable>(native); }

// nameLength, type handle, row length, internal table, mode, new-table flag.
jlongArray descriptorWords(JNIEnv *env, const RfcTableEntry &entry) {
    const jlong words[] = {entry.nameLength,     entry.type, entry.rowLength,
                           toHandle(entry.itab), entry.mode, entry.newTable};
    jlongArray array = env->NewLongArray(6);
    if (array) env->SetLongArrayRegion(array, 0, 6, words);
    return array;
}

const RfcTableEntry &entry(jlong list, jint index) {
    return fromHandle<TableParameterList>(list)->entries[index];
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_callCount(JNIEnv *env, jclass,
                                                                          jstring function) {
    return static_cast<jlong>(rfc32CallCount(Utf(env, function).get()));
}

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_fieldArray(JNIEnv *, jclass,
                                                                           jlong native) {
    return toHandle(table(native).fields);
}

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_fieldType(JNIEnv *, jclass,
                                                                         jlong native, jint field) {
    return static_cast<jint>(table(native).fields[field].type);
}

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_offsetWord(JNIEnv *, jclass,
                                                                           jlong native,
                                                                           jint field) {
    return table(native).offsets[field];
}

JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_typeHandle(JNIEnv *, jclass,
                                                                          jlong native) {
    return static_cast<jint>(table(native).descriptor.type);
}

// The type of a field as the RFC layer installed it; -1 for an unknown handle.
JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_installedFieldType(JNIEnv *, jclass,
                                                                                  jint typeHandle,
                                                                                  jint field) {
    const Rfc32Structure *structure =
        rfc32InstalledStructure(static_cast<RfcTypeHandle>(typeHandle));
    return structure ? static_cast<jint>(structure->fields[field].type) : -1;
}

JNIEXPORT jlongArray JNICALL
Java_com_tarvik_sap_bapi_jni_TableHooks_recordDescriptor(JNIEnv *env, jclass, jlong native) {
    return descriptorWords(env, table(native).descriptor);
}

JNIEXPORT jlongArray JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_entryDescriptor(JNIEnv *env,
                                                                                     jclass,
                                                                                     jlong list,
                                                                                     jint index) {
    return descriptorWords(env, entry(list, index));
}

JNIEXPORT jstring JNICALL Java_com_tarvik_sap_bapi_jni_TableHooks_entryName(JNIEnv *env, jclass,
                                                                            jlong list,
                                                                            jint index) {
    const char *name = entry(list, index).name;
    return name ? env->NewStringUTF(name) : nullptr;
}

}  // extern "C"
