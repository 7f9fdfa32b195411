// The floors of the table benchmark: row bytes moved between Java and a native buffer with
// nothing but GetByteArrayRegion and SetByteArrayRegion. The floor copies each row in with one
// call and out with one call into an array Java reuses; the old floor copies a row in with one
// call and out with one call per row and one per field, each into a new array, as the bridge's
// natives once were called. No monitor, no checks, no conversions.
#include <jni.h>

#include <cstdint>
#include <cstdlib>

#include <malloc.h>

namespace {

jbyte *buffer(jlong address) {
    return reinterpret_cast<jbyte *>(static_cast<std::uintptr_t>(address));
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_jni_TableFloor_allocate(JNIEnv *, jclass,
                                                                         jlong bytes) {
    return static_cast<jlong>(
        reinterpret_cast<std::uintptr_t>(std::malloc(static_cast<size_t>(bytes))));
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_TableFloor_free(JNIEnv *, jclass,
                                                                    jlong address) {
    std::free(buffer(address));
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_TableFloor_putRow(JNIEnv *env, jclass,
                                                                      jlong address, jint index,
                                                                      jint rowLength,
                                                                      jbyteArray row) {
    env->GetByteArrayRegion(row, 0, rowLength,
                            buffer(address) + static_cast<long>(index) * rowLength);
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_TableFloor_getRow(JNIEnv *env, jclass,
                                                                      jlong address, jint index,
                                                                      jint rowLength,
                                                                      jbyteArray into) {
    env->SetByteArrayRegion(into, 0, rowLength,
                            buffer(address) + static_cast<long>(index) * rowLength);
}

JNIEXPORT jbyteArray JNICALL Java_com_tarvik_sap_bapi_jni_TableFloor_getBytes(JNIEnv *env, jclass,
                                                                              jlong address,
                                                                              jlong offset,
                                                                              jint length) {
    jbyteArray bytes = env->NewByteArray(length);
    if (bytes) env->SetByteArrayRegion(bytes, 0, length, buffer(address) + offset);
    return bytes;
}

// Gives the C heap's free pages back to the system, so that a resident-memory reading taken
// next starts from what is really in use.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_TableFloor_trim(JNIEnv *, jclass) {
    malloc_trim(0);
}

}  // extern "C"
