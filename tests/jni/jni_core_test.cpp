/*
 * Tests the JNI helper layer against a running JVM: cached classes and method IDs shared between
 * threads, guards for monitors, byte array elements, UTF chars and local references, and the
 * conversion of handles, indexes and addresses into elements of an array. The cached class and
 * method objects are declared at namespace scope from names and signatures only, and each test
 * resolves them through get(env) with an env from jvmtest::env(). Most tests open a
 * jvmtest::LocalFrame so that the local references they create are dropped when the test ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "java_class_cache.h"
#include "java_handle.h"
#include "jni_guards.h"
#include "jvm_test_support.h"

namespace {

using jnicore::ByteArrayElements;
using jnicore::CachedClass;
using jnicore::CachedMethod;
using jnicore::LocalRef;
using jnicore::Monitor;
using jnicore::StringUtfChars;

// Declared without a JNIEnv, so it can only be resolved by a later get(env); the tests below
// expect that lookup to happen once and be shared.
CachedClass integerClass("java/lang/Integer");
CachedMethod integerValueOf(integerClass, "valueOf", "(I)Ljava/lang/Integer;",
                            CachedMethod::Static);
CachedMethod integerIntValue(integerClass, "intValue", "()I");
// A class name that doesn't exist, used to check that a failed lookup hands back null and leaves
// the JVM's exception pending.
CachedClass missingClass("no/such/Type");

TEST(ClassCache, LooksUpOnceAndServesEveryThread) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    const jclass first = integerClass.get(env);
    ASSERT_NE(first, nullptr);
    // The cached class must be a global reference, because it is handed to other threads and used
    // after this test's LocalFrame is gone.
    EXPECT_EQ(env->GetObjectRefType(first), JNIGlobalRefType);

    std::vector<jclass> seen(4);
    std::vector<std::thread> threads;
    threads.reserve(seen.size());
    for (jclass &each : seen) {
        // Each thread takes its own env from jvmtest::env() and writes only its own element of
        // seen, so no lock is needed; after the joins, all four must be the same jclass as first.
        threads.emplace_back([&each] { each = integerClass.get(jvmtest::env()); });
    }
    for (std::thread &thread : threads) thread.join();
    for (const jclass each : seen) EXPECT_EQ(each, first);

    const jmethodID valueOf = integerValueOf.get(env);
    const jmethodID intValue = integerIntValue.get(env);
    ASSERT_TRUE(valueOf && intValue);
    EXPECT_EQ(integerIntValue.get(env), intValue);
    // Boxes 4711 with the static valueOf and unboxes it with intValue, showing that the cached
    // method IDs work in real calls and not just compare equal.
    const jobject boxed = env->CallStaticObjectMethod(first, valueOf, 4711);
    ASSERT_FALSE(env->ExceptionCheck());
    const jint unboxed = env->CallIntMethod(boxed, intValue);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(unboxed, 4711);
}

TEST(ClassCache, MissingClassLeavesTheJvmsExceptionAndIsAskedAgain) {
    JNIEnv *env = jvmtest::env();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second pass must fail in the same way as the first, so a failed lookup isn't
        // remembered as null; the exception is cleared each time so the next JNI call is allowed.
        EXPECT_EQ(missingClass.get(env), nullptr);
        EXPECT_TRUE(env->ExceptionCheck());
        env->ExceptionClear();
    }
}

TEST(Guards, MonitorOfNullHoldsNothingAndAJavaMonitorIsLeft) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    { const Monitor none = Monitor::held(env, nullptr); }
    const jclass type = integerClass.get(env);
    {
        Monitor monitor(env, type);
        EXPECT_TRUE(monitor.enter());
        EXPECT_TRUE(monitor.exit());
        // One enter followed by two exits: the second exit must still report success.
        EXPECT_TRUE(monitor.exit());  // a second exit leaves nothing
    }
    { const Monitor held = Monitor::held(env, type); }
    // Left at the end of each scope: another thread can enter it now.
    bool entered = false;
    // The other thread can only enter if every guard above left the monitor when its scope ended;
    // a monitor still held here would block it, and the join would never return.
    std::thread other([&] {
        JNIEnv *otherEnv = jvmtest::env();
        Monitor monitor(otherEnv, type);
        entered = monitor.enter();
    });
    other.join();
    EXPECT_TRUE(entered);
}

TEST(Guards, ByteArrayElementsInlineAndTaken) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    // Covers an empty array, a single byte, the sizes on either side of 64/65, and a large array.
    for (const jsize length : {0, 1, 64, 65, 4096}) {
        SCOPED_TRACE(length);
        std::vector<jbyte> bytes(static_cast<size_t>(length));
        // Multiplying the index by 7 gives neighbouring bytes different values, so data at a
        // shifted offset would fail the memcmp.
        for (jsize i = 0; i < length; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<jbyte>(i * 7);
        const LocalRef<jbyteArray> array(env, env->NewByteArray(length));
        env->SetByteArrayRegion(array.get(), 0, length, bytes.data());
        const ByteArrayElements elements(env, array.get());
        EXPECT_FALSE(elements.isNull());
        // absent() must be true only for the empty array here, and for the null array below, which
        // is also isNull().
        EXPECT_EQ(elements.absent(), length == 0);
        EXPECT_FALSE(elements.unavailable());
        ASSERT_EQ(elements.length(), length);
        if (length > 0) {
            EXPECT_EQ(std::memcmp(elements.data(), bytes.data(), bytes.size()), 0);
        }
    }
    const ByteArrayElements none(env, nullptr);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.absent());
}

TEST(Guards, StringUtfCharsAndLocalRef) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    LocalRef<jstring> text(env, env->NewStringUTF("ORDER"));
    {
        const StringUtfChars chars(env, text.get());
        ASSERT_TRUE(chars);
        EXPECT_STREQ(chars.get(), "ORDER");
    }
    // A null jstring gives a guard that tests false.
    EXPECT_FALSE(StringUtfChars(env, nullptr));
    LocalRef<jstring> moved(std::move(text));
    // A moved-from guard must hold nothing, so that it deletes nothing.
    EXPECT_FALSE(text);  // NOLINT(bugprone-use-after-move)
    ASSERT_TRUE(moved);
    // release() hands the reference out, so it is deleted here by hand and the guard must then
    // hold nothing.
    env->DeleteLocalRef(moved.release());
    EXPECT_FALSE(moved);
}

struct Slot {
    std::uint32_t words[5];
};

TEST(Handles, RoundTripAndChecks) {
    std::array<Slot, 3> slots{};
    // A pointer turned into a handle comes back as the same pointer, and handle 0 gives null.
    EXPECT_EQ(jnicore::fromHandle<Slot>(jnicore::toHandle(&slots[1])), &slots[1]);
    EXPECT_EQ(jnicore::fromHandle<Slot>(0), nullptr);

    const struct {
        jint index;
        bool inside;
    } indexes[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {INT32_MIN, false}};
    for (const auto &c : indexes) {
        SCOPED_TRACE(c.index);
        const Slot *found = jnicore::elementAt(slots.data(), slots.size(), c.index);
        // Turns a found element into its position so that the result can be compared with the
        // index, using -1 for both "not found" and "must not be found".
        EXPECT_EQ(found ? found - slots.data() : -1, c.inside ? c.index : -1);
    }
    EXPECT_EQ(jnicore::elementAt<Slot>(nullptr, 3u, 0), nullptr);

    // The address of slots[0] as a jlong, the form elementAddressed takes.
    const auto first = static_cast<jlong>(reinterpret_cast<std::uintptr_t>(slots.data()));
    const jlong size = sizeof(Slot);
    const struct {
        jlong address;
        Slot *expected;
    } addresses[] = {
        {first, &slots[0]},          {first + 2 * size, &slots[2]},
        {first + 3 * size, nullptr}, {first + 1, nullptr},
        {first - size, nullptr},     {0, nullptr},
        {first + size + 4, nullptr}, {-1, nullptr},
    };
    for (const auto &c : addresses) {
        SCOPED_TRACE(c.address - first);
        EXPECT_EQ(jnicore::elementAddressed(slots.data(), slots.size(), c.address), c.expected);
    }
    // A null array gives null for any address.
    EXPECT_EQ(jnicore::elementAddressed<Slot>(nullptr, 3u, first), nullptr);
}

}  // namespace
