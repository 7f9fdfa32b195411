// The intake of arguments and making of results shared by every native method of the bridge,
// over the JNI core's guards.
#pragma once

#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bridge_errors.h"
#include "java_handle.h"
#include "jni_guards.h"

namespace rfcbridge {

using jnicore::fromHandle;

struct FreeDeleter {
    void operator()(void *block) const { std::free(block); }
};
// A block of the C heap: records, names and value buffers live there because Java and the RFC
// library see them only as addresses, and each has exactly one owner.
template <typename T>
using HeapPtr = std::unique_ptr<T, FreeDeleter>;

using jnicore::ByteArrayElements;
using jnicore::LocalRef;
using jnicore::Monitor;
using jnicore::StringUtfChars;

// The record a handle from Java names. Records are not otherwise validated, but 0 would be
// dereferenced at once: it is refused with "IllegalArgument2" naming the argument (such as
// "{long table = 0}") joined to the operation text.
template <typename Record>
Record *checkedRecord(JNIEnv *env, jlong handle, const char *argument, const char *operation) {
    auto *record = fromHandle<Record>(handle);
    if (!record) raiseIllegalArgument(env, argument, operation);
    return record;
}

// Element `index` of a list's `count` entries, or null after raising "IllegalArgument2" naming
// the index and the count: a Java mistake must not reach outside the entry array.
template <typename Element>
Element *checkedEntry(JNIEnv *env, Element *entries, std::uint32_t count, jint index,
                      const char *operation) {
    Element *entry = jnicore::elementAt(entries, count, index);
    if (!entry) {
        raiseIllegalArgumentf(env, operation, "{int index = %d, entries = %u}",
                              static_cast<int>(index), static_cast<unsigned>(count));
    }
    return entry;
}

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

    explicit operator bool() const { return static_cast<bool>(chars_); }
    const char *c_str() const { return chars_.get(); }

private:
    StringUtfChars chars_;
};

// Results: a byte[] of exactly `length` bytes, or a String. Null after raising
// "JniAPINullPointerException" with "NewByteArray()" or "NewStringUTF()".
jbyteArray newByteArray(JNIEnv *env, const void *bytes, jsize length);
jstring newString(JNIEnv *env, const char *text);

}  // namespace rfcbridge
