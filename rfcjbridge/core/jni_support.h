// Scope guards and the intake of arguments and making of results shared by every native method
// of the bridge. A guard owns its resource from its first line and gives it back on every path
// out of the scope; none has a default constructor.
#pragma once

#include <jni.h>

#include <cstdlib>
#include <memory>

#include "bridge_errors.h"
#include "jni_guards.h"

namespace rfcbridge {

struct FreeDeleter {
    void operator()(void *block) const { std::free(block); }
};
// A block of the C heap: records, names and value buffers live there because Java and the RFC
// library see them only as addresses, and each has exactly one owner.
template <typename T>
using HeapPtr = std::unique_ptr<T, FreeDeleter>;

using frame::LocalRef;

// Holds the Java monitor of an object for the scope. A null object (no global monitor before
// JniSettings.initialize or after delete) holds nothing: the RFC layer's last error belongs to
// the calling thread, so reading it needs no lock for its own sake.
class MonitorGuard {
public:
    MonitorGuard(JNIEnv *env, jobject monitor)
        : env_(env),
          monitor_(monitor && env->MonitorEnter(monitor) == JNI_OK ? monitor : nullptr) {}
    ~MonitorGuard() {
        if (monitor_) env_->MonitorExit(monitor_);
    }
    MonitorGuard(const MonitorGuard &) = delete;
    MonitorGuard &operator=(const MonitorGuard &) = delete;

private:
    JNIEnv *env_;
    jobject monitor_;
};

// The elements of a byte[] argument. Short arrays (names, most values) are copied into the
// guard with GetByteArrayRegion, which needs no allocation; longer ones are taken with
// GetByteArrayElements and, since the bridge only reads them, released with JNI_ABORT.
class ByteArrayElements {
public:
    ByteArrayElements(JNIEnv *env, jbyteArray array);
    ~ByteArrayElements();
    ByteArrayElements(const ByteArrayElements &) = delete;
    ByteArrayElements &operator=(const ByteArrayElements &) = delete;

    bool isNull() const { return array_ == nullptr; }
    // A null array or one of length 0: an argument that was not given.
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
    jbyte *bytes_;
};

// How a native method reports a text argument it cannot take.
struct TextRule {
    ErrorText missing;      // argument text of "IllegalArgument2" for a null or empty array
    const char *operation;  // the method's operation text
    ErrorText unavailable;  // detail of "JniAPINullPointerException" for missing elements
};

// A required zero-terminated text from a byte[] (Java adds the zero byte). The text ends at the
// array's first zero byte; an array without one is taken whole, through a terminated copy, so
// nothing is ever read past its end. A failure has been raised when the argument tests false.
class TextArgument {
public:
    TextArgument(JNIEnv *env, jbyteArray array, const TextRule &rule);
    explicit operator bool() const { return text_ != nullptr; }
    const char *c_str() const { return text_; }

private:
    ByteArrayElements elements_;
    HeapPtr<char> copy_;
    const char *text_ = nullptr;
};

// A byte[] whose elements are a value: null is a missing argument, an empty array an empty
// value. A failure has been raised when the argument tests false.
class ValueArgument {
public:
    ValueArgument(JNIEnv *env, jbyteArray array, ErrorText missing, const char *operation);
    explicit operator bool() const { return ok_; }
    const char *data() const { return elements_.data(); }
    jsize length() const { return elements_.length(); }

private:
    ByteArrayElements elements_;
    bool ok_;
};

// A required String argument in modified UTF-8: null raises "IllegalArgument2" with `missing`
// and the operation text; characters the JVM cannot give raise "GetStringUTFChars()".
class StringArgument {
public:
    StringArgument(JNIEnv *env, jstring string, ErrorText missing, const char *operation);
    ~StringArgument();
    StringArgument(const StringArgument &) = delete;
    StringArgument &operator=(const StringArgument &) = delete;

    explicit operator bool() const { return chars_ != nullptr; }
    const char *c_str() const { return chars_; }

private:
    JNIEnv *env_;
    jstring string_;
    const char *chars_;
};

// Results: a byte[] of exactly `length` bytes, or a String. Null after raising
// "JniAPINullPointerException" with "NewByteArray()" or "NewStringUTF()".
jbyteArray newByteArray(JNIEnv *env, const void *bytes, jsize length);
jstring newString(JNIEnv *env, const char *text);

}  // namespace rfcbridge
