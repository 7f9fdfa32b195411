// The first creates of a process, made by two threads at once: the method table is built once.
#include "zmc_test_support.h"

#include <thread>

using namespace zmctest;

TEST(FirstCreate, TwoThreadsBuildTheTableOnce) {
    DebugLevel debug(3);
    std::string out = stdoutOf([] {
        auto createOne = [] {
            Message msg = create();
            EXPECT_TRUE(msg);
            if (msg) {
                EXPECT_EQ(take(msg->getSourceLogicalID(msg.get())), "SRC");
            }
        };
        std::thread first(createOne), second(createOne);
        first.join();
        second.join();
    });
    std::size_t built = 0;
    for (const std::string &line : lines(out)) {
        if (line.find("Instantiating Java class") != std::string::npos) ++built;
    }
    EXPECT_EQ(built, 1u) << out;
}
