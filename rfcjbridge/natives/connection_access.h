// What the connection natives share: the native connection a handle names.
#pragma once

#include <jni.h>

#include "jni_support.h"
#include "native_objects.h"

namespace rfcbridge {

inline NativeConnection *nativeConnection(JNIEnv *env, jlong connection, const char *operation) {
    return checkedNative<NativeConnection>(env, connection, "{long connection = 0}", operation);
}

}  // namespace rfcbridge
