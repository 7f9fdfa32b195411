// What a connection allocates: a frame above the maximum is refused before it is built, a large
// call's buffers are given back once it is over, and a peer that announces more rows than it
// sends costs no more than it sent. Allocations are counted by replacing the global operator
// new of this test program, which the layer's library uses too.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <string>
#include <vector>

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

// A frame of `type` whose payload starts with `prefix`, then announces `rows` rows of ROWS and
// has `tail` bytes after them (with `lengthHoldsRows`, else the length leaves the rows out);
// of the rows only `sent` bytes are in the frame's bytes.
std::vector<std::uint8_t> framePart(std::uint8_t type, std::vector<std::uint8_t> prefix,
                                    std::uint32_t rows, std::size_t sent, std::uint32_t tail,
                                    bool lengthHoldsRows = true) {
    std::vector<std::uint8_t> payload = std::move(prefix);
    const auto u32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    u32(1);
    payload.insert(payload.end(), {4, 'R', 'O', 'W', 'S'});
    u32(kRowLength);
    u32(rows);
    const std::uint64_t length =
        payload.size() + (lengthHoldsRows ? std::uint64_t{rows} * kRowLength : 0) + tail;
    std::vector<std::uint8_t> bytes = {1, type, 0, 0};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.resize(bytes.size() + sent, 'r');
    return bytes;
}

constexpr std::uint32_t kAnnouncedRows = 16 * kMiB / kRowLength;
constexpr std::size_t kSentBytes = std::size_t{256} * 1024;

// Peers that announce rows they do not send, or more than fit: the client is refused or runs
// into its deadline, holding no more than it received, give or take a block.
TEST_F(Buffers, ARepliesRowsThatDoNotComeCostNoMoreThanArrived) {
    const std::vector<std::uint8_t> noParameters = {0, 0, 0, 0};
    const struct {
        const char *what;
        std::vector<std::uint8_t> reply;
        bool stall;
        const char *key;
    } cases[] = {
        {"16 MiB announced, 256 KiB sent, then nothing",
         framePart(4, noParameters, kAnnouncedRows, kSentBytes, 5), true, "RFC_TIMEOUT"},
        {"16 MiB announced, 256 KiB sent, then closed",
         framePart(4, noParameters, kAnnouncedRows, kSentBytes, 5), false, "RFC_COMMUNICATION"},
        {"more rows than the frame holds", framePart(4, noParameters, kAnnouncedRows, 0, 5, false),
         true, "RFC_PROTOCOL_ERROR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        partner::FakeServer server(c.reply, c.stall);
        const RfcHandle h = RfcOpenEx(server.connectString("READTIMEOUT=1").c_str(), nullptr);
        ASSERT_NE(h, 0u);
        RfcTableEntry tables[] = {rowsEntry(tableOf(kRowLength)), {}};
        const long long before = liveBytes;
        largestAllocation = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RfcCallReceive(h, "ECHO_ROWS", nullptr, nullptr, tables, nullptr), 3);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(lastKey(), c.key);
        EXPECT_LT(largestAllocation, kMiB);
        EXPECT_LT(liveBytes - before, static_cast<long long>(kMiB));
        ItDelete(tables[0].itab);
    }
}

// The same for a server: a client that announces a call's rows and does not send them is
// dropped by the frame deadline, the server holding no more than it received.
TEST_F(Buffers, ACallsRowsThatDoNotComeCostNoMoreThanArrived) {
    std::promise<std::string> verdict;
    const std::vector<std::uint8_t> prefix = {9,   'E', 'C', 'H', 'O', '_', 'R', 'O',
                                              'W', 'S', 0,   0,   0,   0,   0,   0};
    const std::vector<std::uint8_t> call = framePart(3, prefix, kAnnouncedRows, kSentBytes, 0);
    partner::ThreadServer server(
        1,
        [&](RfcHandle h) {
            const long long before = liveBytes;
            largestAllocation = 0;
            int code = 0;
            while (code == 0) {
                code = RfcWaitForRequest(h, 30);
                if (code == 0) code = RfcDispatch(h);
            }
            verdict.set_value(
                std::to_string(code) + " " + lastKey() + ", largest " +
                (largestAllocation < kMiB ? "small" : "large") + ", held " +
                (liveBytes - before < static_cast<long long>(kMiB) ? "little" : "much"));
        },
        1, {"-r1"});
    const int fd = partner::connectSocket(server.port());
    ASSERT_GE(fd, 0);
    const std::uint8_t hello[] = {1, 1, 0, 0, 1, 0, 0, 0, 0};
    ::send(fd, hello, sizeof hello, MSG_NOSIGNAL);
    std::uint8_t answer[512];
    ASSERT_GT(::recv(fd, answer, sizeof answer, 0), 0);
    ::send(fd, call.data(), call.size(), MSG_NOSIGNAL);
    auto ended = verdict.get_future();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(ended.get(), "3 RFC_TIMEOUT, largest small, held little");
    ::close(fd);
}

}  // namespace
