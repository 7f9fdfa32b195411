// What a connection allocates: a frame above the maximum is refused before it is built, and a
// large call's buffers are given back once it is over. Allocations are counted by replacing
// the global operator new of this test program, which the layer's library uses too.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "partner_support.h"
#include "rfc32.h"

namespace {

thread_local std::size_t largestAllocation = 0;  // on this thread, since the last reset
std::atomic<long long> liveBytes{0};

}  // namespace

// Every form of new and delete goes through these two, so that malloc and free always pair.
namespace {

void *counted(std::size_t size) noexcept {
    void *memory = std::malloc(size ? size : 1);
    if (!memory) return nullptr;
    largestAllocation = std::max(largestAllocation, size);
    liveBytes += static_cast<long long>(::malloc_usable_size(memory));
    return memory;
}

void released(void *memory) noexcept {
    if (!memory) return;
    liveBytes -= static_cast<long long>(::malloc_usable_size(memory));
    std::free(memory);
}

}  // namespace

void *operator new(std::size_t size) {
    if (void *memory = counted(size)) return memory;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return counted(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return counted(size); }
void operator delete(void *memory) noexcept { released(memory); }
void operator delete[](void *memory) noexcept { released(memory); }
void operator delete(void *memory, std::size_t) noexcept { released(memory); }
void operator delete[](void *memory, std::size_t) noexcept { released(memory); }
void operator delete(void *memory, const std::nothrow_t &) noexcept { released(memory); }
void operator delete[](void *memory, const std::nothrow_t &) noexcept { released(memory); }

namespace {

constexpr unsigned kRowLength = 1000;
constexpr std::size_t kMiB = 1 << 20;

RfcTableEntry rowsEntry(RfcItabHandle itab) {
    return {const_cast<char *>("ROWS"), 4, 0, kRowLength, itab, 0, 0};
}

RfcItabHandle tableOf(std::size_t bytes) {
    RfcItabHandle table = ItCreate("ROWS", kRowLength, 0, 0);
    for (std::size_t i = 0; i < bytes / kRowLength; ++i)
        std::memset(ItAppLine(table), 'r', kRowLength);
    return table;
}

std::atomic<int> sendDataCode{0};
std::atomic<std::size_t> sendDataLargest{0};

// Answers with a table of as many MiB as the call's INT says.
int sendTable(RfcHandle h) {
    int mebibytes = 0;
    RfcParameterEntry size[] = {{const_cast<char *>("INT"), 3, RFCTYPE_INT, 4, &mebibytes}, {}};
    if (RfcGetData(h, size, nullptr) != 0) return 1;
    RfcTableEntry tables[] = {rowsEntry(tableOf(mebibytes * kMiB)), {}};
    largestAllocation = 0;
    sendDataCode = RfcSendData(h, nullptr, tables);
    sendDataLargest = largestAllocation;
    ItDelete(tables[0].itab);
    return sendDataCode;
}

// Sends the table ROWS back as it came.
int echoTable(RfcHandle h) {
    RfcTableEntry tables[] = {rowsEntry(nullptr), {}};
    int code = RfcGetData(h, nullptr, tables);
    if (code == 0) code = RfcSendData(h, nullptr, tables);
    ItDelete(tables[0].itab);
    return code;
}

class Buffers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("SEND_TABLE", sendTable, "");
        RfcInstallFunction("ECHO_ROWS", echoTable, "");
    }
    static std::string lastKey() {
        RfcErrorInfo info{};
        RfcLastErrorEx(&info);
        return info.key;
    }
};

TEST_F(Buffers, CallAboveTheMaximumIsRefusedBeforeItIsBuilt) {
    partner::ThreadServer server;
    const RfcHandle h = RfcOpenEx(server.connectString("MAXFRAME=1048576").c_str(), nullptr);
    ASSERT_NE(h, 0u);
    RfcTableEntry tables[] = {rowsEntry(tableOf(4 * kMiB)), {}};
    largestAllocation = 0;
    EXPECT_EQ(RfcCall(h, "ECHO_ROWS", nullptr, tables), 1);
    EXPECT_EQ(lastKey(), "RFC_FRAME_TOO_LONG");
    EXPECT_LT(largestAllocation, kMiB);
    ItDelete(tables[0].itab);
    RfcClose(h);
}

TEST_F(Buffers, ReplyAboveTheMaximumIsRefusedBeforeItIsBuilt) {
    partner::ThreadServer server(1, nullptr, 1, {"-m1048576"});
    const RfcHandle h = RfcOpenEx(server.connectString().c_str(), nullptr);
    ASSERT_NE(h, 0u);
    int mebibytes = 4;
    RfcParameterEntry size[] = {{const_cast<char *>("INT"), 3, RFCTYPE_INT, 4, &mebibytes}, {}};
    EXPECT_EQ(RfcCallReceive(h, "SEND_TABLE", size, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(lastKey(), "RFC_FRAME_TOO_LONG");
    EXPECT_EQ(sendDataCode, 1);
    EXPECT_LT(sendDataLargest, kMiB);
    RfcClose(h);
}

// After a call of 32 MiB each way, client and server hold no more than before it, give or take
// the modest buffers they keep.
TEST_F(Buffers, LargeBuffersAreGivenBackAfterTheCall) {
    partner::ThreadServer server;
    const RfcHandle h = RfcOpenEx(server.connectString().c_str(), nullptr);
    ASSERT_NE(h, 0u);
    const auto smallCall = [&] {
        RfcTableEntry tables[] = {rowsEntry(tableOf(kRowLength)), {}};
        EXPECT_EQ(RfcCallReceive(h, "ECHO_ROWS", nullptr, nullptr, tables, nullptr), 0);
        ItDelete(tables[0].itab);
    };
    smallCall();
    const long long before = liveBytes;
    {
        RfcTableEntry tables[] = {rowsEntry(tableOf(32 * kMiB)), {}};
        EXPECT_EQ(RfcCallReceive(h, "ECHO_ROWS", nullptr, nullptr, tables, nullptr), 0);
        EXPECT_EQ(ItFill(tables[0].itab), 32 * kMiB / kRowLength);
        ItDelete(tables[0].itab);
    }
    // The server handles calls in order: once this one is answered, the large one is over.
    smallCall();
    EXPECT_LT(liveBytes - before, static_cast<long long>(kMiB));
    RfcClose(h);
}

}  // namespace
