// BRXOGBDC_create with kit classes that lack what the method table needs; one process per case.
#include "ogbd_test_support.h"

using namespace ogbdtest;

namespace {

constexpr const char *kBodClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOOGBDJ";

// Create fails with one record naming what is missing, publishes nothing, and a later create
// tries again (and fails again the same way).
void expectCreateFails(const std::string &tail) {
    Runtime rt;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(BRXOGBDC_create(rt.get()), nullptr);
        ASSERT_EQ(rt.errorCount(), attempt);
        const std::string message = rt.message(attempt - 1);
        EXPECT_EQ(message.rfind("BRXOGBDC::init_ogbdC2ogbdJ: Java Exception <", 0), 0u) << message;
        EXPECT_NE(message.find("> " + tail), std::string::npos) << message;
        EXPECT_STREQ(rt.error(attempt - 1).function, "init_ogbdC2ogbdJ");
    }
}

TEST(InitFailure, no_child_temprature) {
    expectCreateFails(std::string("when getting static method ID getChildTEMPRATURE for class <") +
                      kBodClass + ">");
}

TEST(InitFailure, no_child_operamt) {
    expectCreateFails(std::string("when getting static method ID getOPERAMT for class <") +
                      kBodClass + ">");
}

TEST(InitFailure, no_init_class) {
    expectCreateFails("when getting class <com/tarvik/zyrel/adapters/tuk/kfs/BRXOGBDINIT>");
}

}  // namespace
