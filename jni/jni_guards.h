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
