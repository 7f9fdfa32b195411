// The runtime layer making the process's JVM itself, with the class path from CLASSPATH.
#include "brx_runtime.h"
#include "created_jvm_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <latch>
#include <thread>

namespace {

TEST(InitBRXJavaEnv, TwoThreadsAskingAtOnceMakeOneJvmWithTheClassPathOfCLASSPATH) {
    const char *classPath = std::getenv("CLASSPATH");
    ASSERT_NE(classPath, nullptr);
    // jvmCount gives -1 when the query fails, so this also checks that the query works and that no
    // JVM exists before the threads start.
    ASSERT_EQ(createdjvm::jvmCount(), 0);

    struct Result {
        void *vmValue = nullptr;
        bool gotEnv = false;
        jobject javaThread = nullptr;
    };
    std::array<Result, 2> results;
    // The latch holds each thread until both have arrived, so the two calls to initBRXJavaEnv race
    // instead of running one after the other.
    std::latch start(results.size());
    std::array<std::thread, 2> threads;
    // Advanced once per loop pass while the lambda is built, so each thread binds a different
    // Result by reference.
    Result *next = results.data();
    for (std::thread &thread : threads) {
        thread = std::thread([&start, &result = *next++] {
            start.arrive_and_wait();
            JNIEnv *env = initBRXJavaEnv(nullptr, &result.vmValue, 3);
            result.gotEnv = env != nullptr;
            if (env == nullptr) return;
            jclass threadClass = env->FindClass("java/lang/Thread");
            jobject self = env->CallStaticObjectMethod(
                threadClass,
                env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;"));
            // On an exception javaThread stays null, and the ASSERT_NE in the final loop reports
            // it.
            if (env->ExceptionCheck()) return;
            // A global reference outlives the thread's end and its detach, so the main thread can
            // still ask the Java thread object whether it is alive after join.
            result.javaThread = env->NewGlobalRef(self);
            env->DeleteLocalRef(self);
            env->DeleteLocalRef(threadClass);
        });
    }
    for (std::thread &thread : threads) thread.join();

    EXPECT_EQ(createdjvm::jvmCount(), 1);
    void *vmValue = nullptr;
    // The main thread gets its own environment from the same VM; every worker's vmValue must equal
    // the one it receives.
    JNIEnv *env = initBRXJavaEnv(nullptr, &vmValue, 0);
    ASSERT_NE(env, nullptr);
    for (const Result &result : results) {
        EXPECT_TRUE(result.gotEnv);
        EXPECT_EQ(result.vmValue, vmValue);
    }
    // The class path must be exactly the CLASSPATH text, and a test class must be found through
    // it.
    EXPECT_EQ(createdjvm::systemProperty(env, "java.class.path"), classPath);
    jclass fromClassPath = env->FindClass("runtimetest/FaultyThrowables");
    EXPECT_NE(fromClassPath, nullptr);
    env->DeleteLocalRef(fromClassPath);

    // Both threads, the one that made the JVM among them, were detached when they ended.
    jclass threadClass = env->FindClass("java/lang/Thread");
    const jmethodID isAlive = env->GetMethodID(threadClass, "isAlive", "()Z");
    for (const Result &result : results) {
        ASSERT_NE(result.javaThread, nullptr);
        EXPECT_FALSE(env->CallBooleanMethod(result.javaThread, isAlive));
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteGlobalRef(result.javaThread);
    }
    env->DeleteLocalRef(threadClass);
}

}  // namespace
