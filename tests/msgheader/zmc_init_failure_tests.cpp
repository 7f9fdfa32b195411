// The one-time initialisation when the Java classes are not what the binding needs. Each test
// runs in its own process, with a class path that lacks something.
#include "zmc_test_support.h"

using namespace zmctest;

TEST(InitFailure, AMissingMethodFailsEveryCreateAndIsRetried) {
    Runtime rt;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        DebugLevel debug(3);
        std::string out = stdoutOf([&] { EXPECT_EQ(BRXZMC_create(rt.get(), "a", "b"), nullptr); });
        ASSERT_EQ(rt.errorCount(), attempt);
        const BRXErrorRecord &record = rt.error(attempt - 1);
        EXPECT_STREQ(record.function, "initZMC2ZMJ");
        EXPECT_STREQ(
            record.message,
            "ZMC::initZMC2ZMJ: Java Exception <java.lang.NoSuchMethodError: getQosPolicy> when "
            "getting "
            "method ID getQosPolicy for class <com/tarvik/zyrel/adapters/tuk/kfs/ZyrelMessage>");
        // Every attempt looks the classes up again and leaves the monitor.
        EXPECT_NE(
            out.find(
                "ZMC::initZMC2ZMJ: Getting Java class <com/tarvik/zyrel/adapters/tuk/kfs/ZMCINIT>"),
            std::string::npos)
            << out;
        EXPECT_NE(out.find("ZMC::initZMC2ZMJ: Instantiating Java class "
                           "<com/tarvik/zyrel/adapters/tuk/kfs/ZyrelMessage>"),
                  std::string::npos);
        EXPECT_NE(out.find("ZMC::initZMC2ZMJ: Exiting monitor ..."), std::string::npos);
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    }
}

TEST(InitFailure, AMissingInitClassIsRecorded) {
    Runtime rt;
    EXPECT_EQ(BRXZMC_create(rt.get(), "a", "b"), nullptr);
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_STREQ(rt.error(0).message,
                 "ZMC::initZMC2ZMJ: Java Exception <java.lang.NoClassDefFoundError: "
                 "com/tarvik/zyrel/adapters/tuk/kfs/ZMCINIT> when getting class "
                 "<com/tarvik/zyrel/adapters/tuk/kfs/ZMCINIT>");
}
