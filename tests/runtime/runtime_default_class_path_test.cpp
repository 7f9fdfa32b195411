// The runtime layer making the process's JVM itself while CLASSPATH is unset: the class path is
// then the kit classes' jar of this build.
#include "brx_runtime.h"
#include "created_jvm_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(InitBRXJavaEnv, WithoutCLASSPATHUsesTheKitJar) {
    ASSERT_EQ(std::getenv("CLASSPATH"), nullptr);
    ASSERT_EQ(createdjvm::jvmCount(), 0);

    void *vmValue = nullptr;
    JNIEnv *env = initBRXJavaEnv(nullptr, &vmValue, 0);
    ASSERT_NE(env, nullptr);
    EXPECT_NE(vmValue, nullptr);
    EXPECT_EQ(createdjvm::jvmCount(), 1);
    EXPECT_EQ(createdjvm::systemProperty(env, "java.class.path"), BRX_KIT_JAR);
}

}  // namespace
