// Scope guards for JNI resources: a guard owns its resource from its first line and gives it
// back on every path out of the scope. Move-only, never default-constructed.
#pragma once

#include <jni.h>

#include <utility>

namespace frame {

// A local reference, deleted when the guard goes out of scope. A null reference is allowed.
template <class T = jobject>
class LocalRef {
public:
    LocalRef(JNIEnv *env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    LocalRef(LocalRef &&other) noexcept : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef(const LocalRef &) = delete;
    LocalRef &operator=(const LocalRef &) = delete;
    LocalRef &operator=(LocalRef &&) = delete;

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Hands the reference on to a new owner.
    T release() { return std::exchange(ref_, nullptr); }

private:
    JNIEnv *env_;
    T ref_;
};

// The modified UTF-8 characters of a Java string; null when the JVM could not give them
// (an exception is then pending).
class UtfChars {
public:
    UtfChars(JNIEnv *env, jstring text)
        : env_(env), text_(text), chars_(env->GetStringUTFChars(text, nullptr)) {}
    ~UtfChars() {
        // The JVM pins or copies the characters either way; both must be given back.
        if (chars_) env_->ReleaseStringUTFChars(text_, chars_);
    }
    UtfChars(const UtfChars &) = delete;
    UtfChars &operator=(const UtfChars &) = delete;

    const char *get() const { return chars_; }

private:
    JNIEnv *env_;
    jstring text_;
    const char *chars_;
};

// A Java string made from a C string for the length of a call; a NULL C string gives a null
// reference. failed() tells that NewStringUTF could not make it (an exception is then pending).
class JavaString {
public:
    JavaString(JNIEnv *env, const char *text)
        : ref_(env, text ? env->NewStringUTF(text) : nullptr), failed_(text && !ref_) {}

    jstring get() const { return ref_.get(); }
    bool failed() const { return failed_; }

private:
    LocalRef<jstring> ref_;
    bool failed_;
};

// The monitor of a Java object, entered by enter() and left by exit() or at the end of the
// scope. exit() reports whether the JVM could leave it.
class Monitor {
public:
    Monitor(JNIEnv *env, jobject object) : env_(env), object_(object) {}
    ~Monitor() { exit(); }
    Monitor(const Monitor &) = delete;
    Monitor &operator=(const Monitor &) = delete;

    bool enter() {
        entered_ = env_->MonitorEnter(object_) >= 0;
        return entered_;
    }
    bool exit() {
        if (!entered_) return true;
        entered_ = false;
        return env_->MonitorExit(object_) >= 0;
    }

private:
    JNIEnv *env_;
    jobject object_;
    bool entered_ = false;
};

}  // namespace frame
