// For test programs in which the runtime layer, not the test, makes the process's JVM.
#pragma once

#include <jni.h>

#include <string>

namespace createdjvm {

// How many JVMs the process has, as JNI_GetCreatedJavaVMs reports (0 or 1).
inline int jvmCount() {
    JavaVM *vm = nullptr;
    jsize count = 0;
    return JNI_GetCreatedJavaVMs(&vm, 1, &count) == JNI_OK ? count : -1;
}

// System.getProperty(name), or "<null>".
inline std::string systemProperty(JNIEnv *env, const char *name) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID getProperty =
        env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = env->NewStringUTF(name);
    auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, key));
    if (env->ExceptionCheck()) env->ExceptionClear();
    std::string text = "<null>";
    if (value != nullptr) {
        const char *chars = env->GetStringUTFChars(value, nullptr);
        text = chars;
        env->ReleaseStringUTFChars(value, chars);
        env->DeleteLocalRef(value);
    }
    env->DeleteLocalRef(key);
    env->DeleteLocalRef(system);
    return text;
}

}  // namespace createdjvm
