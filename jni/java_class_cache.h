// Classes and method IDs looked up once per process: each is looked up on first use and kept
// (the class as a global reference) until the process ends. Declare them as statics; a lookup
// that fails is tried again on the next use. Lookups that must be made afresh on every call do
// not belong here.
#pragma once

#include <jni.h>

#include <atomic>

namespace jnicore {

class CachedClass {
public:
    constexpr explicit CachedClass(const char *name) : name_(name) {}
    CachedClass(const CachedClass &) = delete;
    CachedClass &operator=(const CachedClass &) = delete;

    // The class, or null with the JVM's NoClassDefFoundError pending.
    jclass get(JNIEnv *env) {
        if (jclass known = class_.load(std::memory_order_acquire)) return known;
        jclass local = env->FindClass(name_);
        if (!local) return nullptr;
        auto global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        if (!global) return nullptr;
        jclass expected = nullptr;
        // Two threads may look it up at once; the first reference stored is kept.
        if (!class_.compare_exchange_strong(expected, global, std::memory_order_acq_rel)) {
            env->DeleteGlobalRef(global);
            return expected;
        }
        return global;
    }

    const char *name() const { return name_; }

private:
    const char *name_;
    std::atomic<jclass> class_{nullptr};
};

// An instance or static method of a cached class.
class CachedMethod {
public:
    enum Kind { Instance, Static };
    constexpr CachedMethod(CachedClass &owner, const char *name, const char *signature,
                           Kind kind = Instance)
        : owner_(owner), name_(name), signature_(signature), kind_(kind) {}
    CachedMethod(const CachedMethod &) = delete;
    CachedMethod &operator=(const CachedMethod &) = delete;

    // The method ID, or null with the JVM's exception pending.
    jmethodID get(JNIEnv *env) {
        if (jmethodID known = method_.load(std::memory_order_acquire)) return known;
        jclass type = owner_.get(env);
        if (!type) return nullptr;
        // IDs stay valid while the class is loaded, which the global reference ensures; two
        // threads finding it at once store the same ID.
        jmethodID found = kind_ == Static ? env->GetStaticMethodID(type, name_, signature_)
                                          : env->GetMethodID(type, name_, signature_);
        if (found) method_.store(found, std::memory_order_release);
        return found;
    }

    jclass owner(JNIEnv *env) { return owner_.get(env); }

private:
    CachedClass &owner_;
    const char *name_;
    const char *signature_;
    Kind kind_;
    std::atomic<jmethodID> method_{nullptr};
};

}  // namespace jnicore
