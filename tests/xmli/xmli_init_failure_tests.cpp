// The one-time initialisation when the Java classes are not what the binding needs. Each test
// runs in its own process, with a class path that lacks something.
#include "xmli_test_support.h"

using namespace xmlitest;

TEST(InitFailure, AMissingPrintOverloadFailsEveryCreateAndIsRetried) {
    Runtime rt;
    int live = BRXRT_liveCount();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        std::string out = stdoutOf([&] {
            DebugLevel debug(3);
            EXPECT_EQ(BRXXMLIC_create(rt.get()), nullptr);
        });
        ASSERT_EQ(rt.errorCount(), attempt);
        const BRXErrorRecord &record = rt.error(attempt - 1);
        EXPECT_STREQ(record.function, "init_xmliC2xmliJ");
        EXPECT_STREQ(record.code, "CIF2001");
        EXPECT_STREQ(record.message,
                     "BRXXMLIC::init_xmliC2xmliJ: Java Exception <java.lang.NoSuchMethodError: "
                     "printWithFormat> when "
                     "getting static method ID printWithFormat for class "
                     "<com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ>");
        // Every attempt looks the classes up again and leaves the monitor.
        EXPECT_NE(out.find("BRXXMLIC::init_xmliC2xmliJ: Getting Java class "
                           "<com/tarvik/zyrel/adapters/tuk/kfs/BRXXMLIINIT>\n"
                           "BRXXMLIC::init_xmliC2xmliJ: calling MonitorEnter\n"
                           "BRXXMLIC::init_xmliC2xmliJ: Inside monitor ...\n"
                           "BRXXMLIC::init_xmliC2xmliJ: Getting Java class "
                           "<com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ>\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("BRXXMLIC::init_xmliC2xmliJ: Exiting monitor "
                           "...\nBRXXMLIC::init_xmliC2xmliJ: leaving ...\n"),
                  std::string::npos)
            << out;
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    }
    // A create without a runtime of the caller's makes one and, failing, deletes it again.
    EXPECT_EQ(BRXXMLIC_create(nullptr), nullptr);
    EXPECT_EQ(BRXRT_liveCount(), live);
}

TEST(InitFailure, AMissingInitClassIsRecorded) {
    Runtime rt;
    EXPECT_EQ(BRXXMLIC_create(rt.get()), nullptr);
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_STREQ(rt.error(0).function, "init_xmliC2xmliJ");
    EXPECT_STREQ(rt.error(0).message,
                 "BRXXMLIC::init_xmliC2xmliJ: Java Exception <java.lang.NoClassDefFoundError: "
                 "com/tarvik/zyrel/adapters/tuk/kfs/BRXXMLIINIT> when getting class "
                 "<com/tarvik/zyrel/adapters/tuk/kfs/BRXXMLIINIT>");
}
