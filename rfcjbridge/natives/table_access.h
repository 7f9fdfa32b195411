// What the table natives share: the record a handle names, internal-table calls under the
// receiver's monitor, and the mark of object fields in the offsets words.
#pragma once

#include <jni.h>

#include "jni_support.h"
#include "records.h"

namespace rfcbridge {

// The offsets word's top bit marks an object field installed as bytes, during installation.
inline constexpr unsigned kObjectFieldMark = 1u << 31;

inline TableRecord *tableOf(JNIEnv *env, jlong handle, const char *operation) {
    return checkedRecord<TableRecord>(env, handle, "{long table = 0}", operation);
}

// An internal-table call made under the receiver's monitor, held for that call only.
template <typename Call>
auto underMonitor(JNIEnv *env, jobject receiver, Call call) {
    const auto guard = Monitor::held(env, receiver);
    return call();
}

}  // namespace rfcbridge
