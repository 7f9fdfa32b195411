// Pieces of the floors: what a hand-written JNI caller does with a Java string result.
#pragma once

#include <jni.h>

#include <cstdlib>
#include <cstring>

namespace benchsupport {

// Copies the string's characters as a C caller would keep them, then frees the copy and
// releases the characters and the reference.
inline void copyStringByHand(JNIEnv *env, jstring text) {
    const char *chars = env->GetStringUTFChars(text, nullptr);
    char *copy = strdup(chars);
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    std::free(copy);
}

}  // namespace benchsupport
