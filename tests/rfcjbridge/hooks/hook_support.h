// What the bridge's test hooks share.
#pragma once

#include <jni.h>

// The characters of a Java string for the scope; tests pass ASCII. A null string reads as an
// empty text.
class Utf {
public:
    Utf(JNIEnv *env, jstring text)
        : env_(env), text_(text), chars_(text ? env->GetStringUTFChars(text, nullptr) : nullptr) {}
    ~Utf() {
        if (chars_) env_->ReleaseStringUTFChars(text_, chars_);
    }
    Utf(const Utf &) = delete;
    Utf &operator=(const Utf &) = delete;

    const char *get() const { return chars_ ? chars_ : ""; }

private:
    JNIEnv *env_;
    jstring text_;
    const char *chars_;
};
