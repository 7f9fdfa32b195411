// What the table natives share: the native object a handle names, internal-table calls under the
// receiver's monitor, and the mark of object fields in the offsets words.
#pragma once

#include <jni.h>

#include "jni_support.h"
#include "native_objects.h"

namespace rfcbridge {

// The offsets word's top bit marks an object field installed as bytes, during installation.
inline constexpr unsigned kObjectFieldMark = 1u << 31;

inline NativeTable *tableOf(JNIEnv *env, jlong handle, const char *operation) {
    return checkedNative<NativeTable>(env, handle, "{long table = 0}", operation);
}

// An internal-table call made under the receiver's monitor, held for that call only. A null
// receiver stands for a native of a synchronized Java method, whose caller holds it already.
template <typename Call>
auto underMonitor(JNIEnv *env, jobject receiver, Call call) {
    const auto guard = Monitor::held(env, receiver);
    return call();
}

// The natives that report a missing current row by their result rather than by an exception,
// so that Java raises it with the text of the field operation it served.
inline constexpr jint kCopied = 0;
inline constexpr jint kNoCurrentRow = 1;
inline constexpr jint kRaised = -1;  // an exception is pending

// False, after raising "IllegalArgument2" with the operation text, unless `array` is a byte[]
// of exactly `length` bytes: what a native copies into or out of with one region call.
bool exactArray(JNIEnv *env, jbyteArray array, unsigned length, const char *operation);

}  // namespace rfcbridge
