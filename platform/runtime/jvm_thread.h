// The process's JVM and the calling thread's environment in it. Compiled into BRXUtilC and
// BRXCSRC alike.
#pragma once

#include <jni.h>

namespace brx {

constexpr jint kJniVersion = JNI_VERSION_10;

// The JVM already made in this process, or nullptr.
JavaVM *existingJavaVM();

// The calling thread's environment in vm, attaching the thread as a daemon when it is not
// attached yet; such a thread is detached again when it ends. nullptr when attaching fails.
JNIEnv *threadEnv(JavaVM *vm);

// Detaches the calling thread, attached to vm by this layer, when the thread ends: otherwise
// the JVM would keep the thread's Java object for ever.
void detachAtThreadEnd(JavaVM *vm);

}  // namespace brx
