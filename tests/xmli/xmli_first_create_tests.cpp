// The first creates of a process, made by two threads at once: the method table is built once
// and both objects share it.
#include "xmli_test_support.h"

#include <thread>

using namespace xmlitest;

TEST(FirstCreate, TwoThreadsBuildTheTableOnce) {
    void *tables[2] = {nullptr, nullptr};
    std::string out = stdoutOf([&] {
        DebugLevel debug(3);
        auto createOne = [&](int index) {
            Interface xml = create();
            ASSERT_TRUE(xml);
            tables[index] = xml->record;
            Document doc(xml->createXMLDocument(xml.get(), "R", ""));
            EXPECT_EQ(xml->getFirstElement(xml.get(), doc.get()), 1);
        };
        std::thread first(createOne, 0), second(createOne, 1);
        first.join();
        second.join();
    });
    EXPECT_EQ(tables[0], tables[1]);
    std::size_t built = 0;
    for (const std::string &line : lines(out)) {
        if (line ==
            "BRXXMLIC::init_xmliC2xmliJ: Getting Java class "
            "<com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ>")
            ++built;
    }
    EXPECT_EQ(built, 1u) << out;
}
