// The runtime layer making the process's JVM itself while CLASSPATH is unset: the class path is
// then the kit classes' jar of this build or, run against an installed kit (the libraries of
// BRX_EXPECTED_KIT_JAR's kit first on LD_LIBRARY_PATH), the jar installed with it.
#include "brx_runtime.h"
#include "created_jvm_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string expectedKitJar() {
    const char *installed = std::getenv("BRX_EXPECTED_KIT_JAR");
    return installed != nullptr ? std::filesystem::canonical(installed).string() : BRX_KIT_JAR;
}

TEST(InitBRXJavaEnv, WithoutCLASSPATHUsesTheKitJar) {
    ASSERT_EQ(std::getenv("CLASSPATH"), nullptr);
    ASSERT_EQ(createdjvm::jvmCount(), 0);

    void *vmValue = nullptr;
    JNIEnv *env = initBRXJavaEnv(nullptr, &vmValue, 0);
    ASSERT_NE(env, nullptr);
    EXPECT_NE(vmValue, nullptr);
    EXPECT_EQ(createdjvm::jvmCount(), 1);
    EXPECT_EQ(createdjvm::systemProperty(env, "java.class.path"), expectedKitJar());
}

}  // namespace
