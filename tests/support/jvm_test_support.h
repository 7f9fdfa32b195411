// Test support for GoogleTest programs that embed a JVM.
//
// Link a test program with jvm_test_main: its main() creates the process's one JVM under
// -Xcheck:jni with the class path from CLASSPATH, and fails the running test whenever the
// JVM reports a JNI warning or error.
#pragma once

#include <jni.h>

#include <string>

namespace jvmtest {

JavaVM *vm();
// The environment of the calling thread (attached as a daemon when needed).
JNIEnv *env();
// Everything the JVM has printed through its vfprintf hook since the current test started.
std::string jvmOutput();

// Gives the test its own frame of local references, popped when the scope ends.
class LocalFrame {
public:
    explicit LocalFrame(int capacity = 64);
    ~LocalFrame();
    LocalFrame(const LocalFrame &) = delete;
    LocalFrame &operator=(const LocalFrame &) = delete;

private:
    JNIEnv *env_;
};

}  // namespace jvmtest
