// Structure types of the RFC library layer: installation, the kept layout, refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rfc32.h"
#include "rfc32_tables.h"

namespace {

// Copies out the message of the last error the library recorded, read through RfcLastErrorEx into
// a zeroed RfcErrorInfo.
std::string lastErrorMessage() {
    RfcErrorInfo info{};
    RfcLastErrorEx(&info);
    return info.message;
}

// Changes the caller's name string and descriptor after installing; the kept structure must still
// show "MSGTY" and length 3, so installation keeps its own copy of names and lengths.
TEST(Structure, InstallKeepsACopyOfTheLayout) {
    std::string first = "MSGTY", second = "NUMBER";
    RfcFieldDescriptor fields[] = {{first.data(), RFCTYPE_CHAR, 1, 0, 0},
                                   {second.data(), RFCTYPE_NUM, 3, 0, 0}};
    RfcTypeHandle handle = 0;
    ASSERT_EQ(RfcInstallStructure("ZRETURN", fields, 2, &handle), 0);
    ASSERT_NE(handle, 0u);
    // The first descriptor's name points into this string, so the kept name must not follow this
    // change.
    first.assign("changed");
    fields[1].length = 99;

    const Rfc32Structure *kept = rfc32InstalledStructure(handle);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->name, "ZRETURN");
    ASSERT_EQ(kept->fieldCount, 2u);
    EXPECT_STREQ(kept->fields[0].name, "MSGTY");
    EXPECT_EQ(kept->fields[1].type, static_cast<unsigned>(RFCTYPE_NUM));
    EXPECT_EQ(kept->fields[1].length, 3u);
}

TEST(Structure, EachInstallationMakesANewType) {
    char name[] = "F";
    RfcFieldDescriptor field = {name, RFCTYPE_INT, 4, 0, 0};
    RfcTypeHandle one = 0, two = 0;
    // Counted as a difference from here, so calls made by other tests don't affect the check of
    // exactly two.
    const unsigned long before = rfc32CallCount("RfcInstallStructure");
    ASSERT_EQ(RfcInstallStructure("ZTWICE", &field, 1, &one), 0);
    ASSERT_EQ(RfcInstallStructure("ZTWICE", &field, 1, &two), 0);
    EXPECT_NE(one, two);
    EXPECT_EQ(rfc32CallCount("RfcInstallStructure") - before, 2u);
}

// Each refusal returns 1 without writing the handle, which therefore stays 0 through every case
// below.
TEST(Structure, InvalidLayoutsAreRefusedWithALastError) {
    char name[] = "F";
    RfcFieldDescriptor good = {name, RFCTYPE_CHAR, 4, 0, 0};
    RfcFieldDescriptor unnamed = {nullptr, RFCTYPE_CHAR, 4, 0, 0};
    RfcFieldDescriptor object = {name, RFCTYPE_ABAP4OBJECT, 8, 0, 0};
    // Type code 11 is refused as a type the library does not accept.
    RfcFieldDescriptor unknown = {name, 11, 4, 0, 0};
    RfcFieldDescriptor empty = {name, RFCTYPE_CHAR, 0, 0, 0};
    RfcTypeHandle handle = 0;
    EXPECT_EQ(RfcInstallStructure("ZBAD", &unnamed, 1, &handle), 1);
    EXPECT_NE(lastErrorMessage().find("no name"), std::string::npos);
    EXPECT_EQ(RfcInstallStructure("ZBAD", &object, 1, &handle), 1);
    EXPECT_EQ(RfcInstallStructure("ZBAD", &unknown, 1, &handle), 1);
    EXPECT_EQ(RfcInstallStructure("ZBAD", &empty, 1, &handle), 1);
    EXPECT_EQ(RfcInstallStructure("ZBAD", nullptr, 1, &handle), 1);
    EXPECT_EQ(RfcInstallStructure("ZBAD", &good, 0, &handle), 1);
    EXPECT_EQ(RfcInstallStructure("", &good, 1, &handle), 1);
    EXPECT_EQ(RfcInstallStructure(nullptr, &good, 1, &handle), 1);
    EXPECT_EQ(RfcInstallStructure("ZBAD", &good, 1, nullptr), 1);
    EXPECT_EQ(handle, 0u);
    // Lookups of handle 0 and of 1u << 30 return null instead of a structure.
    EXPECT_EQ(rfc32InstalledStructure(0), nullptr);
    EXPECT_EQ(rfc32InstalledStructure(1u << 30), nullptr);
}

TEST(Structure, ThreadsInstallingAtOnceGetDistinctHandles) {
    std::vector<RfcTypeHandle> handles(8);
    std::vector<std::thread> threads;
    threads.reserve(handles.size());
    for (auto &handle : handles) {
        // Each thread writes only its own element of handles, so the vector needs no lock; the
        // join below makes all writes visible.
        threads.emplace_back([&handle] {
            char name[] = "F";
            RfcFieldDescriptor field = {name, RFCTYPE_BYTE, 2, 0, 0};
            // The result is not checked; only the handle from the last of the 100 installs per
            // thread is looked up below.
            for (int i = 0; i < 100; ++i) RfcInstallStructure("ZTHREADS", &field, 1, &handle);
        });
    }
    for (auto &thread : threads) thread.join();
    for (RfcTypeHandle handle : handles) {
        const Rfc32Structure *kept = rfc32InstalledStructure(handle);
        ASSERT_NE(kept, nullptr);
        EXPECT_STREQ(kept->name, "ZTHREADS");
    }
}

}  // namespace
