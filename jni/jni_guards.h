// Scope guards for JNI resources: a guard owns its resource from its first line and gives it
// back on every path out of the scope. Move-only or fixed, never default-constructed.
#pragma once

#include <jni.h>

#include <utility>

namespace jnicore {

// A local reference, deleted when the guard goes out of scope. A null reference is allowed.
template <class T = jobject>
class LocalRef {
public:
    LocalRef(JNIEnv *env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    LocalRef(LocalRef &&other) noexcept
        : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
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

// The monitor of a Java object, left at the end of the scope when it was entered. Either
// entered by enter() and left by exit(), which report whether the JVM could, or held for the
// whole scope from Monitor::held(). A null object holds nothing.
class Monitor {
public:
    Monitor(JNIEnv *env, jobject object) : env_(env), object_(object) {}
    ~Monitor() { exit(); }
    Monitor(const Monitor &) = delete;
    Monitor &operator=(const Monitor &) = delete;

    // Entered at once; whether that worked is not asked.
    static Monitor held(JNIEnv *env, jobject object) { return Monitor(env, object, true); }

    bool enter() {
        entered_ = object_ && env_->MonitorEnter(object_) == JNI_OK;
        return entered_;
    }
    bool exit() {
        if (!entered_) return true;
        entered_ = false;
        return env_->MonitorExit(object_) == JNI_OK;
    }

private:
    Monitor(JNIEnv *env, jobject object, bool enterNow) : Monitor(env, object) {
        if (enterNow) enter();
    }

    JNIEnv *env_;
    jobject object_;
    bool entered_ = false;
};

// The elements of a byte[] for reading. Short arrays are copied into the guard with
// GetByteArrayRegion, which needs no allocation; longer ones are taken with
// GetByteArrayElements and, since they are only read, released with JNI_ABORT.
class ByteArrayElements {
public:
    ByteArrayElements(JNIEnv *env, jbyteArray array)
        : env_(env), array_(array), length_(array ? env->GetArrayLength(array) : 0) {
        if (length_ <= 0) return;
        if (length_ <= kInlineBytes) {
            env->GetByteArrayRegion(array, 0, length_, inline_);
            bytes_ = inline_;
        } else {
            bytes_ = env->GetByteArrayElements(array, nullptr);
        }
    }
    ~ByteArrayElements() {
        if (bytes_ && bytes_ != inline_) env_->ReleaseByteArrayElements(array_, bytes_, JNI_ABORT);
    }
    ByteArrayElements(const ByteArrayElements &) = delete;
    ByteArrayElements &operator=(const ByteArrayElements &) = delete;

    bool isNull() const { return array_ == nullptr; }
    // A null array or one of length 0.
    bool absent() const { return length_ <= 0; }
    // GetByteArrayElements gave nothing for a non-empty array.
    bool unavailable() const { return !absent() && bytes_ == nullptr; }
    const char *data() const { return reinterpret_cast<const char *>(bytes_); }
    jsize length() const { return bytes_ ? length_ : 0; }

private:
    static constexpr jsize kInlineBytes = 64;
    JNIEnv *env_;
    jbyteArray array_;
    jsize length_;
    jbyte inline_[kInlineBytes];
    jbyte *bytes_ = nullptr;
};

// The modified UTF-8 characters of a String, from GetStringUTFChars. A null string, or one
// whose characters the JVM could not give, holds null.
class StringUtfChars {
public:
    StringUtfChars(JNIEnv *env, jstring string)
        : env_(env),
          string_(string),
          chars_(string ? env->GetStringUTFChars(string, nullptr) : nullptr) {}
    ~StringUtfChars() {
        if (chars_) env_->ReleaseStringUTFChars(string_, chars_);
    }
    StringUtfChars(const StringUtfChars &) = delete;
    StringUtfChars &operator=(const StringUtfChars &) = delete;

    const char *get() const { return chars_; }
    explicit operator bool() const { return chars_ != nullptr; }

private:
    JNIEnv *env_;
    jstring string_;
    const char *chars_;
};

}  // namespace jnicore

// The binding frame and the kit runtime know the guards under the frame's name.
namespace frame {
using jnicore::LocalRef;
using jnicore::Monitor;
}  // namespace frame
