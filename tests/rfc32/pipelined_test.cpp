// Transactional calls and confirmations sent back to back (RfcIndirectCalls, RfcConfirmTransIDs)
// to a real server, with and without a transaction barrier: answers in order, one barrier for
// the requests that arrived together, and nothing answered that the barrier did not cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "partner_support.h"
#include "rfc32.h"
#include "wire.h"

namespace {

// What the server did, in order.
partner::ServerLog serverLog;
std::mutex committedMutex;
std::set<std::string> committed;  // what check finds as run before
std::atomic<int> barrierResult{0};

void note(const std::string &line) { serverLog.note(line); }

std::vector<std::string> takeLog() { return serverLog.take(); }

RfcIndirectCallEntry entry(const char *function, const char *tid) {
    return {function, nullptr, nullptr, tid, 0, {}};
}

int runOk(RfcHandle) {
    note("run P_OK");
    return 0;
}
int runRaise(RfcHandle h) {
    note("run P_RAISE");
    return RfcRaise(h, "FAILED");
}
int check(const char *tid) {
    std::lock_guard lock(committedMutex);
    return committed.count(tid) > 0 ? 1 : 0;
}
int commit(const char *tid) {
    note("commit");
    std::lock_guard lock(committedMutex);
    committed.insert(tid);
    return 0;
}
int rollback(const char *) {
    note("rollback");
    return 0;
}
void confirm(const char *) { note("confirm"); }
int barrier() {
    note("barrier");
    return barrierResult;
}

class Pipelined : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("P_OK", runOk, "");
        RfcInstallFunction("P_RAISE", runRaise, "");
    }
    void SetUp() override {
        RfcInstallTransactionControl(check, commit, rollback, confirm);
        barrierResult = 0;
        takeLog();
    }
    void TearDown() override {
        RfcInstallTransactionBarrier(nullptr);
        RfcInstallTransactionControl(nullptr, nullptr, nullptr, nullptr);
    }

    static RfcHandle open(const partner::ThreadServer &server) {
        RfcErrorInfo info{};
        const RfcHandle h = RfcOpenEx(server.connectString().c_str(), &info);
        EXPECT_NE(h, 0u) << info.key << ": " << info.message;
        return h;
    }
    static std::string newTid(RfcHandle h) {
        char tid[25] = "";
        EXPECT_EQ(RfcCreateTransID(h, tid), 0);
        return tid;
    }
    static RfcErrorInfo lastError() {
        RfcErrorInfo info{};
        RfcLastErrorEx(&info);
        return info;
    }
    // A batch of `count` calls of `function`, each under a new ID.
    static std::vector<RfcIndirectCallEntry> batch(RfcHandle h, unsigned count,
                                                   std::vector<std::string> &tids) {
        tids.clear();
        for (unsigned i = 0; i < count; ++i) tids.push_back(newTid(h));
        std::vector<RfcIndirectCallEntry> calls(count);
        for (unsigned i = 0; i < count; ++i) calls[i] = entry("P_OK", tids[i].c_str());
        return calls;
    }
    static int count(const std::vector<std::string> &log, const std::string &line) {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
};

// Each call of a batch gets the answer a call of its own would: committed, committed before,
// an ABAP exception, an unknown function, and calls without an ID or with one too long to send
// whole refused before sending;
// with a barrier the server calls it once for the batch, before any answer, and without one
// not at all.
TEST_F(Pipelined, EachCallOfABatchIsAnsweredInOrder) {
    for (const bool withBarrier : {true, false}) {
        SCOPED_TRACE(withBarrier ? "with a barrier" : "without a barrier");
        RfcInstallTransactionBarrier(withBarrier ? barrier : nullptr);
        partner::ThreadServer server;
        const RfcHandle h = open(server);
        const std::string before = newTid(h), first = newTid(h), raising = newTid(h),
                          unknown = newTid(h), last = newTid(h);
        ASSERT_EQ(RfcIndirectCallEx(h, "P_OK", nullptr, nullptr, before.c_str()), 0);
        takeLog();
        RfcIndirectCallEntry calls[] = {
            entry("P_OK", first.c_str()),
            entry("P_OK", before.c_str()),
            entry("P_RAISE", raising.c_str()),
            entry("P_NONE", unknown.c_str()),
            entry("P_OK", nullptr),
            entry("P_OK", last.c_str()),
            entry("P_OK", "0123456789012345678901234"),
        };
        ASSERT_EQ(RfcIndirectCalls(h, calls, 7), 0) << lastError().message;
        const struct {
            int result;
            int group;
            const char *key;
        } expected[] = {{0, 0, ""},
                        {0, 0, ""},
                        {2, 3, "FAILED"},
                        {1, 2, "FUNCTION_NOT_FOUND"},
                        {1, 1, "RFC_INVALID_TID"},
                        {0, 0, ""},
                        {1, 1, "RFC_INVALID_TID"}};
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].result, expected[i].result) << calls[i].error.message;
            EXPECT_EQ(calls[i].error.group, expected[i].group);
            EXPECT_STREQ(calls[i].error.key, expected[i].key);
        }
        std::vector<std::string> served = {"run P_OK", "commit",   "run P_RAISE", "rollback",
                                           "rollback", "run P_OK", "commit"};
        if (withBarrier) served.emplace_back("barrier");
        EXPECT_EQ(takeLog(), served);
        EXPECT_EQ(lastError().key, std::string());
        const char *const confirmed[] = {first.c_str(), before.c_str(), last.c_str()};
        ASSERT_EQ(RfcConfirmTransIDs(h, confirmed, 3), 0) << lastError().message;
        EXPECT_EQ(takeLog(), (std::vector<std::string>{"confirm", "confirm", "confirm"}));
        RfcClose(h);
    }
}

// The barrier comes before every answer to a transactional request: once for a lone call or
// unit, once for 64 calls sent together; a plain call and a confirmation have none.
TEST_F(Pipelined, TheBarrierComesOnceBeforeTheAnswersItCovers) {
    RfcInstallTransactionBarrier(barrier);
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    const std::string lone = newTid(h), unit = newTid(h);
    ASSERT_EQ(RfcIndirectCallEx(h, "P_OK", nullptr, nullptr, lone.c_str()), 0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"run P_OK", "commit", "barrier"}));
    const RfcUnitCall unitCalls[] = {{"P_OK", nullptr, nullptr}, {"P_OK", nullptr, nullptr}};
    ASSERT_EQ(RfcSendUnit(h, unit.c_str(), nullptr, 0, unitCalls, 2, nullptr), 0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"run P_OK", "run P_OK", "commit", "barrier"}));
    ASSERT_EQ(RfcCallReceive(h, "P_OK", nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(RfcConfirmTransID(h, lone.c_str()), 0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"run P_OK", "confirm"}));

    std::vector<std::string> tids;
    std::vector<RfcIndirectCallEntry> calls = batch(h, 64, tids);
    ASSERT_EQ(RfcIndirectCalls(h, calls.data(), 64), 0) << lastError().message;
    for (const RfcIndirectCallEntry &call : calls) EXPECT_EQ(call.result, 0);
    const std::vector<std::string> log = takeLog();
    EXPECT_EQ(count(log, "commit"), 64);
    EXPECT_EQ(count(log, "barrier"), 1);
    EXPECT_EQ(log.back(), "barrier");
    RfcClose(h);
}

// Frames as a client that sends requests ahead of their answers writes them.
void append(std::string &bytes, rfc32::wire::FrameType type, const char *function,
            const char *tid) {
    rfc32::wire::Buffer frame;
    rfc32::wire::Writer out(frame);
    out.begin(type);
    if (function) out.name(function);
    if (tid) out.text(tid);
    if (function) {
        out.u32(0);  // no parameters
        out.u32(0);  // no tables
    }
    out.finish(UINT32_MAX);
    bytes.append(frame.begin(), frame.end());
}

// The answers in `bytes`, frames back to back: "OK" for a reply of an empty OK body, else the
// frame's type.
std::vector<std::string> answersIn(const std::string &bytes) {
    std::vector<std::string> answers;
    for (std::size_t at = 0; at + rfc32::wire::kHeaderSize <= bytes.size();) {
        const auto *header = reinterpret_cast<const std::uint8_t *>(bytes.data() + at);
        const std::size_t length = header[4] | header[5] << 8 | header[6] << 16 |
                                   static_cast<std::size_t>(header[7]) << 24;
        const bool ok = header[1] == static_cast<int>(rfc32::wire::FrameType::Reply) &&
                        length > 8 && at + rfc32::wire::kHeaderSize + 8 < bytes.size() &&
                        header[rfc32::wire::kHeaderSize + 8] == 0;
        answers.push_back(ok ? "OK" : std::to_string(header[1]));
        at += rfc32::wire::kHeaderSize + length;
    }
    return answers;
}

// Requests that arrive together are served in order, one sent twice answered by its first run;
// the answers held for transactional ones go behind one barrier before a confirmation or a
// plain call is served.
TEST_F(Pipelined, HeldAnswersGoBeforeARequestThatIsNotTransactional) {
    using rfc32::wire::FrameType;
    RfcInstallTransactionBarrier(barrier);
    // A resend that waited for its first run would be refused after a second.
    partner::ThreadServer server(1, nullptr, 1, {"-x1"});
    std::string requests;
    append(requests, FrameType::Call, "P_OK", "PIPELINED-A");
    append(requests, FrameType::Call, "P_OK", "PIPELINED-B");
    append(requests, FrameType::Call, "P_OK", "PIPELINED-B");  // answered by the first run
    append(requests, FrameType::Confirm, nullptr, "PIPELINED-A");
    append(requests, FrameType::Call, "P_OK", "PIPELINED-C");
    append(requests, FrameType::Call, "P_OK", "");
    append(requests, FrameType::Close, nullptr, nullptr);
    const std::string answers =
        partner::answerAfterHello(server.port(), requests.data(), requests.size());
    const std::string confirmed = std::to_string(static_cast<int>(FrameType::ConfirmReply));
    EXPECT_EQ(answersIn(answers),
              (std::vector<std::string>{"OK", "OK", "OK", confirmed, "OK", "OK"}));
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"run P_OK", "commit", "run P_OK", "commit", "barrier",
                                        "confirm", "run P_OK", "commit", "barrier", "run P_OK"}));
}

// A barrier that fails closes the connection with none of the answers it held: the client
// learns nothing of the batch, and sending it again is answered as done without running.
TEST_F(Pipelined, AFailingBarrierSendsNoneOfItsAnswers) {
    RfcInstallTransactionBarrier(barrier);
    partner::ThreadServer server(2);
    const RfcHandle h = open(server);
    std::vector<std::string> tids;
    std::vector<RfcIndirectCallEntry> calls = batch(h, 3, tids);
    barrierResult = 5;
    const int code = RfcIndirectCalls(h, calls.data(), 3);
    EXPECT_TRUE(code == 3 || code == 6) << code;
    for (const RfcIndirectCallEntry &call : calls) EXPECT_EQ(call.result, code);
    EXPECT_NE(std::string(lastError().message).find("barrier failed with code 5"),
              std::string::npos)
        << lastError().message;
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"run P_OK", "commit", "run P_OK", "commit",
                                                   "run P_OK", "commit", "barrier"}));
    RfcClose(h);

    barrierResult = 0;
    const RfcHandle again = open(server);
    ASSERT_EQ(RfcIndirectCalls(again, calls.data(), 3), 0) << lastError().message;
    for (const RfcIndirectCallEntry &call : calls) EXPECT_EQ(call.result, 0);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"barrier"});
    RfcClose(again);
}

// Batches beyond the bounds, and confirmations of which one cannot be sent, are refused before
// anything is sent; the connection serves on.
TEST_F(Pipelined, BatchesBeyondTheBoundsAreRefused) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    std::vector<std::string> tids;
    std::vector<RfcIndirectCallEntry> calls = batch(h, 65, tids);
    for (const unsigned size : {0u, 65u}) {
        EXPECT_EQ(RfcIndirectCalls(h, calls.data(), size), 1);
        EXPECT_STREQ(lastError().key, "RFC_INVALID_PARAMETER");
        EXPECT_STREQ(lastError().message, "RfcIndirectCalls sends 1 to 64 calls");
    }
    EXPECT_EQ(RfcIndirectCalls(h, nullptr, 1), 1);
    std::vector<const char *> ids;
    ids.reserve(tids.size());
    for (const std::string &tid : tids) ids.push_back(tid.c_str());
    for (const unsigned size : {0u, 65u}) {
        EXPECT_EQ(RfcConfirmTransIDs(h, ids.data(), size), 1);
        EXPECT_STREQ(lastError().message, "RfcConfirmTransIDs confirms 1 to 64 transaction IDs");
    }
    const std::string tooLong(25, 'A');
    const char *const withBadId[] = {ids[0], tooLong.c_str()};
    EXPECT_EQ(RfcConfirmTransIDs(h, withBadId, 2), 1);
    EXPECT_STREQ(lastError().key, "RFC_INVALID_TID");
    EXPECT_EQ(takeLog(), std::vector<std::string>());
    ASSERT_EQ(RfcIndirectCalls(h, calls.data(), 64), 0);
    EXPECT_EQ(count(takeLog(), "commit"), 64);
    RfcClose(h);
}

}  // namespace
