// Transactional calls under resends and failing callbacks: a resend of a running transaction is
// answered by that run's outcome, and a commit that cannot be recorded fails the call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "partner_support.h"
#include "rfc32.h"

namespace {

// Holds SLOW inside its run until the test lets it end.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void pass() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
};

Gate gate;
std::atomic<int> entered{0}, runs{0}, commits{0}, rollbacks{0}, confirms{0};
std::atomic<int> slowResult{0};    // what SLOW returns
std::atomic<int> commitResult{0};  // what the commit callback returns
std::atomic<int> checkResult{0};   // what the check callback returns

int slow(RfcHandle) {
    ++entered;
    gate.pass();
    ++runs;
    return slowResult;
}
int check(const char *) { return checkResult; }
int commit(const char *) {
    if (commitResult == 0) ++commits;
    return commitResult;
}
int rollback(const char *) {
    ++rollbacks;
    return 0;
}
void confirm(const char *) { ++confirms; }

class Transactions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("SLOW", slow, "");
        RfcInstallTransactionControl(check, commit, rollback, confirm);
    }
    void SetUp() override {
        gate.open();
        slowResult = 0;
        commitResult = 0;
        checkResult = 0;
    }
    void TearDown() override { gate.open(); }

    static RfcHandle open(const partner::ThreadServer &server) {
        RfcErrorInfo info{};
        const RfcHandle h = RfcOpenEx(server.connectString().c_str(), &info);
        EXPECT_NE(h, 0u) << info.key << ": " << info.message;
        return h;
    }
    static std::string lastKey() {
        RfcErrorInfo info{};
        RfcLastErrorEx(&info);
        return info.key;
    }
    static std::string newTid(RfcHandle h) {
        char tid[25] = "";
        EXPECT_EQ(RfcCreateTransID(h, tid), 0);
        return tid;
    }
};

// The first connection runs the transaction and is held inside it while the second resends
// it: the resend is answered only by the first run's outcome (or, past the server's wait, by a
// failure the client may retry), never with an OK for a run that then fails.
TEST_F(Transactions, ResendOfARunningTransactionIsAnsweredByItsOutcome) {
    const struct {
        const char *what;
        int result;        // what the first run returns
        const char *wait;  // the server's wait for a running transaction (default 30 s)
        int firstCode, resendCode;
        const char *resendKey;
        int commits;
    } cases[] = {
        {"the first run commits", 0, nullptr, 0, 0, "", 1},
        {"the first run fails", 5, nullptr, 1, 1, "RFC_TRANSACTION_FAILED", 0},
        {"the first run outlasts the wait", 0, "-x1", 0, 1, "RFC_TRANSACTION_RUNNING", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments;
        if (c.wait) arguments.emplace_back(c.wait);
        partner::ThreadServer server(1, nullptr, 2, arguments);
        const RfcHandle first = open(server), second = open(server);
        const std::string tid = newTid(first);
        const int enteredBefore = entered, runsBefore = runs, commitsBefore = commits;
        slowResult = c.result;
        gate.close();
        int firstCode = -1;
        std::thread firstRun(
            [&] { firstCode = RfcIndirectCallEx(first, "SLOW", nullptr, nullptr, tid.c_str()); });
        for (int i = 0; i < 1000 && entered == enteredBefore; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(entered - enteredBefore, 1);
        std::atomic<bool> resendAnswered{false};
        int resendCode = -1;
        std::string resendKey;
        std::thread resend([&] {
            resendCode = RfcIndirectCallEx(second, "SLOW", nullptr, nullptr, tid.c_str());
            resendKey = resendCode == 0 ? "" : lastKey();
            resendAnswered = true;
        });
        if (c.resendCode == 0 || std::string(c.resendKey) == "RFC_TRANSACTION_FAILED") {
            // Answered while the first run still goes, the client could not trust the answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(resendAnswered);
            gate.open();
            resend.join();
        } else {
            resend.join();
            gate.open();
        }
        firstRun.join();
        EXPECT_EQ(firstCode, c.firstCode);
        EXPECT_EQ(resendCode, c.resendCode);
        EXPECT_EQ(resendKey, c.resendKey);
        EXPECT_EQ(runs - runsBefore, 1);
        EXPECT_EQ(commits - commitsBefore, c.commits);
        if (c.commits == 1) {
            // Committed once: a further resend is answered as done without running.
            EXPECT_EQ(RfcIndirectCallEx(second, "SLOW", nullptr, nullptr, tid.c_str()), 0);
            EXPECT_EQ(runs - runsBefore, 1);
            EXPECT_EQ(RfcConfirmTransID(second, tid.c_str()), 0);
        }
        RfcClose(first);
        RfcClose(second);
    }
}

// A transaction whose commit cannot be recorded, or whose earlier run cannot be looked up, is
// a failure the client hears; its ID stays free, so that sending it again runs it.
TEST_F(Transactions, FailingCallbacksFailTheCallAndReleaseTheId) {
    const struct {
        const char *what;
        int commitResult, checkResult;
        const char *key;
        int runs, rollbacks;
    } cases[] = {
        {"commit fails", 1, 0, "RFC_COMMIT_FAILED", 1, 1},
        {"check cannot tell", 0, -1, "RFC_TRANSACTION_CHECK", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        partner::ThreadServer server;
        const RfcHandle h = open(server);
        const std::string tid = newTid(h);
        const int runsBefore = runs, rollbacksBefore = rollbacks, commitsBefore = commits;
        commitResult = c.commitResult;
        checkResult = c.checkResult;
        EXPECT_EQ(RfcIndirectCallEx(h, "SLOW", nullptr, nullptr, tid.c_str()), 1);
        EXPECT_EQ(lastKey(), c.key);
        EXPECT_EQ(runs - runsBefore, c.runs);
        EXPECT_EQ(rollbacks - rollbacksBefore, c.rollbacks);
        commitResult = 0;
        checkResult = 0;
        EXPECT_EQ(RfcIndirectCallEx(h, "SLOW", nullptr, nullptr, tid.c_str()), 0);
        EXPECT_EQ(runs - runsBefore, c.runs + 1);
        EXPECT_EQ(commits - commitsBefore, 1);
        EXPECT_EQ(RfcConfirmTransID(h, tid.c_str()), 0);
        RfcClose(h);
    }
}

}  // namespace
