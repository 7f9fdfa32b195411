// The runtime layer inside a JVM that the test program made: environments, exception texts and
// the release of a document handle's global reference.
#include "brx_runtime.h"
#include "jvm_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// Lets a unique_ptr give back, through std::free, the texts that getJavaExceptionMsg returns, so
// each HeapText releases its text when it leaves scope, even when an assertion ends the test
// early.
struct HeapTextDeleter {
    void operator()(char *text) const { std::free(text); }
};
using HeapText = std::unique_ptr<char, HeapTextDeleter>;

// Returns a local reference to the calling thread's java.lang.Thread, which the caller must
// delete. The class reference is deleted here, so only the returned reference is left in the
// caller's frame.
jobject currentJavaThread(JNIEnv *env) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID currentThread =
        env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jobject thread = env->CallStaticObjectMethod(threadClass, currentThread);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(threadClass);
    return thread;
}

// Looks the no-argument boolean method up on the object's runtime class, so it works for any
// receiver. The class reference is deleted before returning, so repeated calls do not fill the
// local frame.
bool callBooleanMethod(JNIEnv *env, jobject object, const char *method) {
    jclass objectClass = env->GetObjectClass(object);
    const jboolean result =
        env->CallBooleanMethod(object, env->GetMethodID(objectClass, method, "()Z"));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(objectClass);
    return result == JNI_TRUE;
}

// A full collection: System.gc() is one with the JVM's default settings.
void collectGarbage(JNIEnv *env) {
    // The tests that watch weak references depend on this collection clearing any object that no
    // strong reference still holds.
    jclass system = env->FindClass("java/lang/System");
    env->CallStaticVoidMethod(system, env->GetStaticMethodID(system, "gc", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(system);
}

// ---- initBRXJavaEnv ----------------------------------------------------------------------

TEST(InitBRXJavaEnv, GivesTheRunningJvmAndThisThreadsEnvironment) {
    // With the test JVM already running, initBRXJavaEnv returns this thread's existing environment
    // and writes the JavaVM through its second argument. The third call shows that a null second
    // argument is accepted and that a third argument of 3 gives the same environment.
    void *vmValue = nullptr;
    EXPECT_EQ(initBRXJavaEnv(nullptr, &vmValue, 0), jvmtest::env());
    EXPECT_EQ(vmValue, jvmtest::vm());
    EXPECT_EQ(initBRXJavaEnv(nullptr, nullptr, 3), jvmtest::env());
}

// The native thread begins detached, initBRXJavaEnv attaches it, and the Java thread seen from
// inside it must be a daemon. After join it must no longer be alive, so the attachment has to end
// when the native thread ends.
TEST(InitBRXJavaEnv, AttachesANativeThreadAsDaemonUntilItEnds) {
    // This frame collects the local references that callBooleanMethod makes on the main thread.
    jvmtest::LocalFrame frame;
    jobject javaThread = nullptr;
    std::thread native([&javaThread] {
        void *unattached = nullptr;
        // The test shows nothing unless the new thread begins detached, so this is a precondition
        // and not the thing under test.
        ASSERT_EQ(jvmtest::vm()->GetEnv(&unattached, JNI_VERSION_10), JNI_EDETACHED);

        void *vmValue = nullptr;
        JNIEnv *env = initBRXJavaEnv(nullptr, &vmValue, 0);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(vmValue, jvmtest::vm());
        void *attached = nullptr;
        ASSERT_EQ(jvmtest::vm()->GetEnv(&attached, JNI_VERSION_10), JNI_OK);
        EXPECT_EQ(attached, env);
        // A second call on an attached thread returns the same environment and does not attach
        // again.
        EXPECT_EQ(initBRXJavaEnv(nullptr, nullptr, 0), env);

        jobject self = currentJavaThread(env);
        EXPECT_TRUE(callBooleanMethod(env, self, "isDaemon"));
        // Local references die with the thread's attachment, so the main thread needs a global
        // reference to ask isAlive after join.
        javaThread = env->NewGlobalRef(self);
        env->DeleteLocalRef(self);
    });
    native.join();

    ASSERT_NE(javaThread, nullptr);
    JNIEnv *env = jvmtest::env();
    // join has returned, so the native thread is gone, and its Java thread has to have ended with
    // it.
    EXPECT_FALSE(callBooleanMethod(env, javaThread, "isAlive"));
    env->DeleteGlobalRef(javaThread);
}

// ---- getJavaExceptionMsg -----------------------------------------------------------------

struct ExceptionCase {
    // The throwable's class in JNI slash form, as FindClass takes it.
    const char *throwableClass;
    // The whole text that getJavaExceptionMsg must return for that class when thrown with the
    // message "broken state".
    const char *expected;
};

// The first case gives the usual "class: message" form of toString. The two FaultyThrowables
// classes come from the test class path.
const ExceptionCase kExceptionCases[] = {
    {"java/lang/IllegalStateException", "java.lang.IllegalStateException: broken state"},
    // toString throws or gives null: the class name stands in for it
    {"runtimetest/FaultyThrowables$ThrowingToString",
     "runtimetest.FaultyThrowables$ThrowingToString"},
    {"runtimetest/FaultyThrowables$NullToString", "runtimetest.FaultyThrowables$NullToString"},
};

// Leaves an exception pending for the caller. A failed ASSERT here returns only from this helper.
void throwNew(JNIEnv *env, const char *throwableClass) {
    jclass found = env->FindClass(throwableClass);
    ASSERT_NE(found, nullptr) << throwableClass;
    ASSERT_EQ(env->ThrowNew(found, "broken state"), 0);
    env->DeleteLocalRef(found);
}

TEST(GetJavaExceptionMsg, DescribesThePendingExceptionAndClearsIt) {
    jvmtest::LocalFrame frame;
    JNIEnv *env = jvmtest::env();
    for (const ExceptionCase &c : kExceptionCases) {
        throwNew(env, c.throwableClass);
        // HeapText frees the text at the end of each pass, so the loop does not leak one text per
        // case.
        HeapText text(getJavaExceptionMsg(nullptr, env));
        // The pending exception has to be cleared by the call. Any later JNI call with it still
        // pending would draw a -Xcheck:jni warning.
        EXPECT_FALSE(env->ExceptionCheck()) << c.throwableClass;
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text.get(), c.expected);
    }
}

// -Xcheck:jni reports a frame that outgrows its capacity, so a reference left behind on
// each call would fail the test.
TEST(GetJavaExceptionMsg, LeavesNoLocalReferenceBehind) {
    // With a capacity of 8 and 100 rounds of three cases, 300 calls are made. One leaked local
    // reference per call would far outgrow 8.
    jvmtest::LocalFrame frame(8);
    JNIEnv *env = jvmtest::env();
    for (int i = 0; i < 100; ++i) {
        for (const ExceptionCase &c : kExceptionCases) {
            throwNew(env, c.throwableClass);
            HeapText text(getJavaExceptionMsg(nullptr, env));
        }
    }
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST(GetJavaExceptionMsg, SaysSoWhenNothingIsPending) {
    // Both fixed answers are released with free like every other result, so they have to come back
    // as heap texts.
    HeapText text(getJavaExceptionMsg(nullptr, jvmtest::env()));
    EXPECT_STREQ(text.get(), "no Java exception pending");
    HeapText noEnv(getJavaExceptionMsg(nullptr, nullptr));
    EXPECT_STREQ(noEnv.get(), "no Java environment");
}

// ---- document handles --------------------------------------------------------------------

TEST(DocumentHandle, StartsEmpty) {
    // A new handle already owns a record, whose three owned pointers and document reference all
    // start null.
    BRXCSRC handle = BRXCSRC_create(nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->record, nullptr);
    EXPECT_EQ(handle->record->own1, nullptr);
    EXPECT_EQ(handle->record->own2, nullptr);
    EXPECT_EQ(handle->record->own3, nullptr);
    EXPECT_EQ(handle->record->document, nullptr);
    BRXCSRC_delete(handle);
    // Deleting a null handle has to be accepted and do nothing.
    BRXCSRC_delete(nullptr);
}

TEST(DocumentHandle, DeleteReleasesTheDocumentFromAnyThread) {
    // Deletion happens either on the creating thread or on a new std::thread that was never
    // attached. In the second case, delete has to get its own environment before it can drop the
    // global reference.
    const struct {
        const char *where;
        void (*deleteHandle)(BRXCSRC);
    } cases[] = {
        {"on the thread that made it", BRXCSRC_delete},
        {"on a thread never attached", [](BRXCSRC h) { std::thread(BRXCSRC_delete, h).join(); }},
    };
    jvmtest::LocalFrame frame;
    JNIEnv *env = jvmtest::env();
    jclass objectClass = env->FindClass("java/lang/Object");
    const jmethodID construct = env->GetMethodID(objectClass, "<init>", "()V");
    for (const auto &c : cases) {
        BRXCSRC handle = BRXCSRC_create(nullptr);
        ASSERT_NE(handle, nullptr);
        jobject document = env->NewObject(objectClass, construct);
        ASSERT_NE(document, nullptr);
        // From here on, the handle's global reference is the one strong reference to the object.
        // The weak reference only watches whether the object has been collected.
        handle->record->document = env->NewGlobalRef(document);
        const jweak watch = env->NewWeakGlobalRef(document);
        env->DeleteLocalRef(document);

        collectGarbage(env);
        // The object survives a collection while the handle still holds it.
        EXPECT_FALSE(env->IsSameObject(watch, nullptr)) << "the handle holds it " << c.where;
        c.deleteHandle(handle);
        collectGarbage(env);
        // After delete, the next collection clears the weak reference, which shows the global
        // reference was dropped.
        EXPECT_TRUE(env->IsSameObject(watch, nullptr)) << "released " << c.where;
        env->DeleteWeakGlobalRef(watch);
    }
}

}  // namespace
