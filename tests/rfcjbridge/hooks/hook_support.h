// What the bridge's test hooks share.
#pragma once

#include <jni.h>

#include "jni_guards.h"

// The characters of a Java string for the scope; tests pass ASCII. A null string reads as an
// empty text.
class Utf {
public:
    Utf(JNIEnv *env, jstring text) : chars_(env, text) {}

    const char *get() const { return chars_ ? chars_.get() : ""; }

private:
    jnicore::StringUtfChars chars_;
};
