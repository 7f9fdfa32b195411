/*
 * Creates the process's single JVM before any test runs, under -Xcheck:jni, with the class path
 * taken from CLASSPATH and a vfprintf hook. The hook copies everything the JVM prints into a
 * string guarded by a mutex. A listener empties that string when each test starts and fails the
 * test at its end if the string contains "WARNING" or "FATAL ERROR". env() attaches any thread as
 * a daemon when it asks, and LocalFrame pushes and pops a local frame around a scope. main has to
 * create the JVM before RUN_ALL_TESTS, because vm() and env() read theVm.
 */
#include "jvm_test_support.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace jvmtest {
namespace {

JavaVM *theVm = nullptr;
std::mutex outputMutex;
std::string output;

// The argument list is used twice: a copy made with va_copy formats into the buffer, and the
// original is passed on to the JVM's stream. Text beyond 4095 bytes is cut only from the captured
// copy.
jint JNICALL captureVmOutput(FILE *stream, const char *format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char buffer[4096];
    vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> lock(outputMutex);
        // The lock is needed because the JVM may print from its own threads while the listener
        // reads or clears the string.
        output += buffer;
    }
    return vfprintf(stream, format, args);
}

// Fails a test during which -Xcheck:jni reported anything.
class JniCheckListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override {
        std::lock_guard<std::mutex> lock(outputMutex);
        output.clear();
    }
    void OnTestEnd(const testing::TestInfo &) override {
        std::string seen = jvmOutput();
        if (seen.find("WARNING") != std::string::npos ||
            seen.find("FATAL ERROR") != std::string::npos) {
            ADD_FAILURE() << "the JVM reported a JNI problem:\n" << seen;
        }
    }
};

void createVm() {
    const char *classPath = std::getenv("CLASSPATH");
    // When CLASSPATH is unset, the option becomes an empty class path.
    std::string classPathOption = std::string("-Djava.class.path=") + (classPath ? classPath : "");
    std::vector<JavaVMOption> options(3);
    options[0].optionString = const_cast<char *>("-Xcheck:jni");
    options[1].optionString = const_cast<char *>(classPathOption.c_str());
    // This is the JNI option name for the output hook. Its extraInfo carries the function pointer.
    options[2].optionString = const_cast<char *>("vfprintf");
    options[2].extraInfo = reinterpret_cast<void *>(&captureVmOutput);
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // Any option the JVM does not know makes creation fail, and the program then exits with status
    // 2 before any test runs.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv *env = nullptr;
    if (JNI_CreateJavaVM(&theVm, reinterpret_cast<void **>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "cannot create the test JVM\n");
        std::exit(2);
    }
}

}  // namespace

JavaVM *vm() { return theVm; }

JNIEnv *env() {
    JNIEnv *env = nullptr;
    // A detached thread is attached as a daemon. Any other GetEnv failure leaves env null.
    if (theVm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_10) == JNI_EDETACHED) {
        theVm->AttachCurrentThreadAsDaemon(reinterpret_cast<void **>(&env), nullptr);
    }
    return env;
}

std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    return output;
}

// The frame belongs to the environment of the thread that built it, so it has to be destroyed on
// that same thread.
LocalFrame::LocalFrame(int capacity) : env_(env()) { env_->PushLocalFrame(capacity); }
LocalFrame::~LocalFrame() { env_->PopLocalFrame(nullptr); }

}  // namespace jvmtest

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    jvmtest::createVm();
    // GoogleTest takes ownership of the appended listener. It is added after the JVM exists, so
    // its first OnTestStart already clears real output.
    testing::UnitTest::GetInstance()->listeners().Append(new jvmtest::JniCheckListener);
    return RUN_ALL_TESTS();
}
