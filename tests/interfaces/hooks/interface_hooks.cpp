// Test-only natives for the interface tests: the RFC layer's count of interface lookups, and the
// features this process tells its partners, to play a partner that offers no interfaces.
#include <jni.h>

#include <string>

#include "rfc32_internal.h"
#include "rfc32_tables.h"

namespace {

std::string text(JNIEnv *env, jstring string) {
    const char *chars = env->GetStringUTFChars(string, nullptr);
    std::string copy = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(string, chars);
    return copy;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL
Java_com_tarvik_sap_bapi_function_InterfaceHooks_callCount(JNIEnv *env, jclass, jstring function) {
    return static_cast<jlong>(rfc32CallCount(text(env, function).c_str()));
}

JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_function_InterfaceHooks_setFeatures(JNIEnv *env,
                                                                                    jclass,
                                                                                    jstring words) {
    rfc32SetFeatures(text(env, words).c_str());
}

}  // extern "C"
