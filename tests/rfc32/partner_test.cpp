// The RFC layer as a partner: a client connection calls function modules served by a server
// connection of the same layer, over loopback TCP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "partner_support.h"
#include "rfc32.h"

namespace {

// Server functions are plain function pointers that run on server threads, so their counts live in
// atomics. The test suite shares these counters, so tests compare differences, never absolute
// values.
std::atomic<int> countExecutions{0};
// These count the calls of the four transaction-control callbacks installed in SetUpTestSuite.
std::atomic<int> checks{0}, commits{0}, rollbacks{0}, confirms{0};

// One value of every scalar type, as a server function declares it.
struct Values {
    char c[10], d[8], p[8], t[6], x[16], n[6];
    double f;
    int i;
    short s;
    signed char b;
    // The entries point at this object's own fields, so a Values must be used where it was built.
    // Ten entries are filled, and the eleventh stays zero from the memset and ends the list.
    RfcParameterEntry entries[11];

    Values() {
        std::memset(this, 0, sizeof *this);
        int k = 0;
        auto add = [&](const char *name, unsigned type, unsigned length, void *value) {
            // The name length comes from strlen, so the names need no padding.
            entries[k++] = {const_cast<char *>(name), unsigned(std::strlen(name)), type, length,
                            value};
        };
        add("CHAR", RFCTYPE_CHAR, sizeof c, c);
        add("DATE", RFCTYPE_DATE, sizeof d, d);
        add("BCD", RFCTYPE_BCD, sizeof p, p);
        add("TIME", RFCTYPE_TIME, sizeof t, t);
        add("BYTE", RFCTYPE_BYTE, sizeof x, x);
        add("NUM", RFCTYPE_NUM, sizeof n, n);
        add("FLOAT", RFCTYPE_FLOAT, sizeof f, &f);
        add("INT", RFCTYPE_INT, sizeof i, &i);
        add("INT2", RFCTYPE_INT2, sizeof s, &s);
        add("INT1", RFCTYPE_INT1, sizeof b, &b);
    }
    // The values sit at type limits: s and b are the minimum 16-bit and 8-bit values, f is a large
    // negative double, and x runs 0, 17, …, 255 so each of its bytes differs.
    void fill() {
        std::memcpy(c, "HELLO     ", 10);
        std::memcpy(d, "20261215", 8);
        const unsigned char packed[8] = {0, 0, 0, 0, 0, 0x12, 0x34, 0x5d};
        std::memcpy(p, packed, 8);
        std::memcpy(t, "235959", 6);
        for (int k = 0; k < 16; ++k) x[k] = static_cast<char>(k * 17);
        std::memcpy(n, "004711", 6);
        f = -1.25e300;
        i = -123456789;
        s = -32768;
        b = -128;
    }
};

int echo(RfcHandle h) {
    Values v;
    // Every field the client did not send keeps its zero from the constructor. Any failure to read
    // ends the function with 1 before anything is sent.
    if (RfcGetData(h, v.entries, nullptr) != 0) return 1;
    return RfcSendData(h, v.entries, nullptr);
}

constexpr unsigned kRowLength = 40;

// Receives the table ROWS, marks every row with 'S', adds one row and sends the table back.
int echoTable(RfcHandle h) {
    // The itab starts as null. After RfcGetData it holds the received table, which this function
    // deletes on every path.
    RfcTableEntry tables[] = {{const_cast<char *>("ROWS"), 4, 0, kRowLength, nullptr, 0, 0}, {}};
    int code = RfcGetData(h, nullptr, tables);
    if (code == 0) {
        // ItFill is evaluated on each pass. Only the first byte of each row is overwritten, so
        // "row …" comes back as "Sow …".
        for (unsigned line = 1; line <= ItFill(tables[0].itab); ++line) {
            static_cast<char *>(ItGetLine(tables[0].itab, line))[0] = 'S';
        }
        // The appended row is filled with 'N' to its full length and has no terminator, so the
        // client compares it by length.
        std::memset(ItAppLine(tables[0].itab), 'N', kRowLength);
        code = RfcSendData(h, nullptr, tables);
    }
    ItDelete(tables[0].itab);
    return code;
}

int raiseNotFound(RfcHandle h) { return RfcRaise(h, "NOT_FOUND"); }
// A nonzero result from a server function reaches the client as code 1, with the key
// RFC_SERVER_FAILURE.
int failing(RfcHandle) { return 5; }
int count(RfcHandle) {
    ++countExecutions;
    return 0;
}
int abortCall(RfcHandle h) {
    // The function returns 0 after aborting, yet the client still gets code 6 and can no longer
    // use the handle.
    RfcAbort(h, "the server gave up");
    return 0;
}
int checkTid(const char *) {
    ++checks;
    return 0;
}
int commitTid(const char *) {
    ++commits;
    return 0;
}
int rollbackTid(const char *) {
    ++rollbacks;
    return 0;
}
void confirmTid(const char *) { ++confirms; }

class Partner : public ::testing::Test {
protected:
    // This runs once for the whole suite. The registrations are process-wide, so every
    // ThreadServer in these tests serves these functions.
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("ECHO", echo, "");
        RfcInstallFunction("RAISE", raiseNotFound, "");
        RfcInstallFunction("FAIL", failing, "");
        RfcInstallFunction("ECHO_TABLE", echoTable, "");
        RfcInstallFunction("COUNT", count, "");
        RfcInstallFunction("ABORT", abortCall, "");
        RfcInstallTransactionControl(checkTid, commitTid, rollbackTid, confirmTid);
    }

    static RfcErrorInfo lastError() {
        RfcErrorInfo info{};
        RfcLastErrorEx(&info);
        return info;
    }
};

RfcHandle open(const partner::ThreadServer &server, const std::string &extra = "") {
    RfcErrorInfo info{};
    const RfcHandle h = RfcOpenEx(server.connectString(extra).c_str(), &info);
    // EXPECT rather than ASSERT lets the helper return 0 while still showing the key and message.
    // Any call made on that handle afterwards then fails as well.
    EXPECT_NE(h, 0u) << info.key << ": " << info.message;
    return h;
}

TEST_F(Partner, EveryScalarTypeTravelsBothWays) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    Values sent, received;
    sent.fill();
    char *exception = nullptr;
    // A successful call leaves the exception pointer null. Character-like fields are compared byte
    // by byte, and numbers are compared by value.
    ASSERT_EQ(RfcCallReceive(h, "ECHO", sent.entries, received.entries, nullptr, &exception), 0)
        << lastError().message;
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(0, std::memcmp(received.c, sent.c, sizeof sent.c));
    EXPECT_EQ(0, std::memcmp(received.d, sent.d, sizeof sent.d));
    EXPECT_EQ(0, std::memcmp(received.p, sent.p, sizeof sent.p));
    EXPECT_EQ(0, std::memcmp(received.t, sent.t, sizeof sent.t));
    EXPECT_EQ(0, std::memcmp(received.x, sent.x, sizeof sent.x));
    EXPECT_EQ(0, std::memcmp(received.n, sent.n, sizeof sent.n));
    EXPECT_EQ(received.f, sent.f);
    EXPECT_EQ(received.i, sent.i);
    EXPECT_EQ(received.s, sent.s);
    EXPECT_EQ(received.b, sent.b);
    RfcClose(h);
}

TEST_F(Partner, TableOfTenThousandRowsTravelsBothWays) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    RfcItabHandle rows = ItCreate("ROWS", kRowLength, 0, 0);
    for (unsigned i = 0; i < 10000; ++i) {
        // Each text, such as "row 0000042", takes 11 bytes plus a terminator inside the 40-byte
        // row.
        std::snprintf(static_cast<char *>(ItAppLine(rows)), kRowLength, "row %07u", i);
    }
    RfcTableEntry tables[] = {{const_cast<char *>("ROWS"), 4, 0, kRowLength, rows, 0, 0}, {}};
    ASSERT_EQ(RfcCallReceive(h, "ECHO_TABLE", nullptr, nullptr, tables, nullptr), 0)
        << lastError().message;
    // That makes 10000 rows sent plus the one the server appended, with the rows written back into
    // the client's own table.
    ASSERT_EQ(ItFill(rows), 10001u);
    EXPECT_STREQ(static_cast<char *>(ItGetLine(rows, 1)), "Sow 0000000");
    EXPECT_STREQ(static_cast<char *>(ItGetLine(rows, 10000)), "Sow 0009999");
    EXPECT_EQ(std::string(static_cast<char *>(ItGetLine(rows, 10001)), kRowLength),
              std::string(kRowLength, 'N'));

    // Rows of another length than the server's table are refused there.
    RfcItabHandle narrow = ItCreate("ROWS", 8, 0, 0);
    ItAppLine(narrow);
    RfcTableEntry wrong[] = {{const_cast<char *>("ROWS"), 4, 0, 8, narrow, 0, 0}, {}};
    // The 8-byte rows do not match the server's 40-byte declaration, so the call returns 1. The
    // client's table keeps its single row.
    EXPECT_EQ(RfcCallReceive(h, "ECHO_TABLE", nullptr, nullptr, wrong, nullptr), 1);
    EXPECT_EQ(ItFill(narrow), 1u);
    ItDelete(narrow);
    ItDelete(rows);
    RfcClose(h);
}

TEST_F(Partner, ShorterValuesArePaddedAndLongerOnesCut) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    char shortValue[3] = {'A', 'B', 'C'};
    RfcParameterEntry sent[] = {{const_cast<char *>("CHAR"), 4, RFCTYPE_CHAR, 3, shortValue},
                                {const_cast<char *>("BYTE"), 4, RFCTYPE_BYTE, 3, shortValue},
                                {}};
    char longChar[12];
    char shortByte[2];
    // longChar is prefilled with 'z' so that the check proves all 12 bytes were written, including
    // the two beyond the server's 10.
    std::memset(longChar, 'z', sizeof longChar);
    RfcParameterEntry received[] = {{const_cast<char *>("CHAR"), 4, RFCTYPE_CHAR, 12, longChar},
                                    {const_cast<char *>("BYTE"), 4, RFCTYPE_BYTE, 2, shortByte},
                                    {}};
    ASSERT_EQ(RfcCallReceive(h, "ECHO", sent, received, nullptr, nullptr), 0);
    // The echo declares CHAR with 10 bytes: three sent, seven blanks; 12 received, two more.
    EXPECT_EQ(std::string(longChar, 12), "ABC         ");
    // BYTE values are cut, not padded: the 2-byte buffer keeps only the first two of the bytes
    // sent back.
    EXPECT_EQ(std::string(shortByte, 2), "AB");
    RfcClose(h);
}

TEST_F(Partner, TwoStepCallSendsThenReceives) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    Values sent, received;
    sent.fill();
    ASSERT_EQ(RfcCall(h, "ECHO", sent.entries, nullptr), 0);
    // A second call before the reply is refused.
    EXPECT_EQ(RfcCall(h, "ECHO", sent.entries, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_CALL_OUTSTANDING");
    int listened;
    // RfcListen returns 7 while no reply has arrived, so the loop polls every millisecond until it
    // gets 0. Only after that does RfcReceive read the reply.
    while ((listened = RfcListen(h)) == 7)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(listened, 0);
    ASSERT_EQ(RfcReceive(h, received.entries, nullptr, nullptr), 0);
    EXPECT_EQ(received.i, sent.i);
    // Nothing more to receive.
    EXPECT_EQ(RfcReceive(h, received.entries, nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_NO_CALL");
    RfcClose(h);
}

TEST_F(Partner, AbapExceptionReachesTheClientAsCode2WithItsName) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    char *exception = nullptr;
    // RfcRaise turns the server's call into code 2. The exception name arrives both in the
    // out-pointer and as the error key, and the message names the function.
    EXPECT_EQ(RfcCallReceive(h, "RAISE", nullptr, nullptr, nullptr, &exception), 2);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception, "NOT_FOUND");
    const RfcErrorInfo info = lastError();
    EXPECT_STREQ(info.key, "NOT_FOUND");
    EXPECT_NE(std::string(info.message).find("RAISE"), std::string::npos);
    // The connection stays usable.
    EXPECT_EQ(RfcCallReceive(h, "COUNT", nullptr, nullptr, nullptr, nullptr), 0);
    RfcClose(h);
}

TEST_F(Partner, UnknownAndFailingFunctionsGiveCode1) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    EXPECT_EQ(RfcCallReceive(h, "NO_SUCH", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "FUNCTION_NOT_FOUND");
    EXPECT_EQ(RfcCallReceive(h, "FAIL", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_SERVER_FAILURE");
    // An empty function name gets its own key, RFC_INVALID_NAME, which differs from the key for an
    // unknown name.
    EXPECT_EQ(RfcCallReceive(h, "", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_INVALID_NAME");
    RfcClose(h);
}

TEST_F(Partner, TransactionalCallRunsOnceEvenWhenSentTwice) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    char tid[25];
    ASSERT_EQ(RfcCreateTransID(h, tid), 0);
    // A transaction ID is 24 characters, so the buffer needs 25 bytes for the terminator.
    EXPECT_EQ(std::strlen(tid), 24u);
    char other[25];
    ASSERT_EQ(RfcCreateTransID(h, other), 0);
    EXPECT_STRNE(tid, other);

    const int before = countExecutions, commitsBefore = commits, confirmsBefore = confirms;
    EXPECT_EQ(RfcIndirectCallEx(h, "COUNT", nullptr, nullptr, tid), 0);
    EXPECT_EQ(RfcIndirectCallEx(h, "COUNT", nullptr, nullptr, tid), 0);
    // Sending the same ID twice returns 0 both times but runs COUNT and commits only once.
    // Confirming the ID then calls confirmTid exactly once.
    EXPECT_EQ(countExecutions - before, 1);
    EXPECT_EQ(commits - commitsBefore, 1);
    EXPECT_EQ(RfcConfirmTransID(h, tid), 0);
    EXPECT_EQ(confirms - confirmsBefore, 1);

    // A failing transactional call is rolled back and may be sent again.
    const int rollbacksBefore = rollbacks;
    ASSERT_EQ(RfcCreateTransID(h, tid), 0);
    EXPECT_EQ(RfcIndirectCallEx(h, "FAIL", nullptr, nullptr, tid), 1);
    EXPECT_EQ(rollbacks - rollbacksBefore, 1);
    // An empty function name and an empty transaction ID are both refused with 1.
    EXPECT_EQ(RfcIndirectCallEx(h, "", nullptr, nullptr, tid), 1);
    EXPECT_EQ(RfcIndirectCallEx(h, "COUNT", nullptr, nullptr, ""), 1);
    RfcClose(h);
}

TEST_F(Partner, TransactionalCallIsOnceAcrossConnections) {
    // Both connections are accepted one after the other on a single server thread. The record of
    // the ID outlives the first connection, so the resend on the second one does not run COUNT
    // again.
    partner::ThreadServer server(2);
    char tid[25];
    RfcHandle first = open(server);
    ASSERT_EQ(RfcCreateTransID(first, tid), 0);
    const int before = countExecutions;
    EXPECT_EQ(RfcIndirectCallEx(first, "COUNT", nullptr, nullptr, tid), 0);
    RfcClose(first);
    // The client lost its connection before confirming, so it sends again on a new one.
    RfcHandle second = open(server);
    EXPECT_EQ(RfcIndirectCallEx(second, "COUNT", nullptr, nullptr, tid), 0);
    EXPECT_EQ(RfcConfirmTransID(second, tid), 0);
    EXPECT_EQ(countExecutions - before, 1);
    RfcClose(second);
}

// Serves every name installed without a function of its own, counting its calls.
std::atomic<int> globalCalls{0};
int globalEcho(RfcHandle h) {
    ++globalCalls;
    return echo(h);
}

TEST_F(Partner, ReceiveCallHandsOutPlainCallsOfTheGlobalFunctionOnly) {
    // HANDED is installed without a function. In the trace below, its plain calls reach
    // RfcReceiveCall by name, while its transactional call is run by globalEcho. Both
    // installations stay in place for the tests that follow.
    RfcInstallFunction(RFC_GLOBAL_SERVER_NAME, globalEcho, "");
    RfcInstallFunction("HANDED", nullptr, "");
    // Each request's handed-out name ("" for one served inside), and what the server met.
    std::vector<std::string> names;
    std::string refusals;
    partner::ThreadServer server(1, [&](RfcHandle h) {
        // Answering before any request is refused, and this adds RFC_NO_REQUEST as the first
        // refusal.
        if (RfcAnswerCall(h, 0) == 1) refusals += lastError().key;
        for (int request = 0; RfcWaitForRequest(h, 60) == 0; ++request) {
            // The "garbage" prefill proves that RfcReceiveCall writes "" for calls it served
            // itself.
            char name[32] = "garbage";
            if (RfcReceiveCall(h, name) != 0) break;
            names.emplace_back(name);
            if (name[0] == '\0') continue;
            // While a handed-out call is open, RfcDispatch is refused with RFC_CALL_OPEN. This
            // happens once for each HANDED call.
            if (RfcDispatch(h) == 1) refusals += std::string(" ") + lastError().key;
            // The third handed-out call fails without raising.
            const int result = names.size() == 4 ? 5 : echo(h);
            if (RfcAnswerCall(h, result) != 0) break;
        }
    });
    const RfcHandle h = open(server);
    Values sent, received;
    sent.fill();
    ASSERT_EQ(RfcCallReceive(h, "HANDED", sent.entries, received.entries, nullptr, nullptr), 0)
        << lastError().message;
    EXPECT_EQ(received.i, sent.i);
    EXPECT_EQ(0, std::memcmp(received.c, sent.c, sizeof sent.c));
    EXPECT_EQ(RfcCallReceive(h, "ECHO", sent.entries, received.entries, nullptr, nullptr), 0);
    char tid[25];
    ASSERT_EQ(RfcCreateTransID(h, tid), 0);
    const int before = globalCalls;
    EXPECT_EQ(RfcIndirectCallEx(h, "HANDED", sent.entries, nullptr, tid), 0);
    EXPECT_EQ(globalCalls - before, 1);
    EXPECT_EQ(RfcCallReceive(h, "HANDED", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_SERVER_FAILURE");
    EXPECT_STREQ(lastError().message, "function module HANDED ended with code 5");
    EXPECT_EQ(RfcCallReceive(h, "NO_SUCH", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "FUNCTION_NOT_FOUND");
    RfcClose(h);
    // The server thread writes names and refusals, so they are read only after join.
    server.join();
    EXPECT_EQ(names, (std::vector<std::string>{"HANDED", "", "", "HANDED", ""}));
    EXPECT_EQ(refusals, "RFC_NO_REQUEST RFC_CALL_OPEN RFC_CALL_OPEN");
    EXPECT_EQ(RfcReceiveCall(h, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_INVALID_PARAMETER");
}

TEST_F(Partner, ServerAbortIsCode6AndTheHandleIsGone) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    // An abort from the server gives code 6 with its text as the message. After that the handle is
    // unknown, so RfcClose on it has nothing left to do.
    EXPECT_EQ(RfcCallReceive(h, "ABORT", nullptr, nullptr, nullptr, nullptr), 6);
    EXPECT_STREQ(lastError().message, "the server gave up");
    EXPECT_EQ(RfcCallReceive(h, "COUNT", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_INVALID_HANDLE");
    RfcClose(h);
}

TEST_F(Partner, ClientCloseEndsDispatchWithCode6) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    EXPECT_EQ(RfcCallReceive(h, "COUNT", nullptr, nullptr, nullptr, nullptr), 0);
    RfcClose(h);
    // The dispatch loop in ThreadServer ends when the client closes. Joining first makes lastCode
    // final before it is read.
    server.join();
    EXPECT_EQ(server.lastCode(), 6);
}

TEST_F(Partner, ClientAbortEndsDispatchWithCode6) {
    std::promise<int> ended;
    partner::ThreadServer server(1, [&](RfcHandle h) {
        int code = RfcWaitForRequest(h, 60);
        if (code == 0) code = RfcDispatch(h);
        ended.set_value(code);
    });
    const RfcHandle h = open(server);
    // No RfcClose follows, because the abort alone must end the server's wait or dispatch with 6.
    RfcAbort(h, "client gives up");
    EXPECT_EQ(ended.get_future().get(), 6);
}

TEST_F(Partner, WaitWithoutRequestGivesCode7) {
    std::promise<int> waited;
    partner::ThreadServer server(1,
                                 [&](RfcHandle h) { waited.set_value(RfcWaitForRequest(h, 1)); });
    const RfcHandle h = open(server);
    // Waiting one second with no request gives 7. The promise carries that code from the server
    // thread.
    EXPECT_EQ(waited.get_future().get(), 7);
    RfcClose(h);
}

TEST_F(Partner, ServerThatDiesMidCallGivesCode3Or6) {
    const std::string portFile = partner::uniquePortFile("dying");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child process serves DIE, which ends the process with status 0 in the middle of the
        // call. The later _exit(1) runs only if serving stops some other way, and _exit skips the
        // static destructors the test process registered.
        RfcInstallFunction(
            "DIE", [](RfcHandle) -> int { ::_exit(0); }, "");
        std::string portArgument = "-f" + portFile;
        char *argv[] = {const_cast<char *>("dying"), portArgument.data(),
                        const_cast<char *>("-t60"), nullptr};
        const RfcHandle h = RfcAccept(argv);
        while (h != 0 && RfcWaitForRequest(h, 60) == 0 && RfcDispatch(h) == 0) {
        }
        ::_exit(1);
    }
    const std::string port = partner::waitForPort(portFile);
    ASSERT_FALSE(port.empty());
    const RfcHandle h = RfcOpenEx(("PORT=" + port).c_str(), nullptr);
    ASSERT_NE(h, 0u);
    const int code = RfcCallReceive(h, "DIE", nullptr, nullptr, nullptr, nullptr);
    // Either code is accepted for a partner that disappears mid-call. The handle is unusable
    // afterwards, so the next RfcCall returns 1.
    EXPECT_TRUE(code == 3 || code == 6) << code;
    EXPECT_EQ(RfcCall(h, "DIE", nullptr, nullptr), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit status 0 shows the child ended inside DIE.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Partner, AttributesTellBothSides) {
    std::promise<std::string> serverSide;
    partner::ThreadServer server(1, [&](RfcHandle h) {
        RfcAttributes a{};
        RfcGetAttributes(h, &a);
        serverSide.set_value(std::string(a.role) + "/" + a.user + "/" + a.destination);
    });
    const RfcHandle h = open(server, "USER=ALICE DEST=TEST CLIENT=100 LANG=D");
    unsigned char raw[554];
    // The raw buffer is prefilled with 0xee so the string checks fail unless RfcGetAttributes
    // wrote each field with its terminator. Reading it back as RfcAttributes assumes that type
    // fits in 554 bytes.
    std::memset(raw, 0xee, sizeof raw);
    ASSERT_EQ(RfcGetAttributes(h, raw), 0);
    RfcAttributes a;
    std::memcpy(&a, raw, sizeof a);
    EXPECT_STREQ(a.role, "C");
    EXPECT_STREQ(a.user, "ALICE");
    EXPECT_STREQ(a.client, "100");
    EXPECT_STREQ(a.ownCodePage, "1100");
    EXPECT_STREQ(a.partnerProgram, "rfc32test");
    EXPECT_STREQ(a.protocolVersion, "1");
    EXPECT_EQ(serverSide.get_future().get(), "S/ALICE/TEST");
    RfcClose(h);
}

// The server takes the client's PASSWD once; the client side keeps no copy it could tell.
TEST_F(Partner, TheLogonSecretReachesTheServerOnce) {
    std::promise<std::string> serverSide;
    partner::ThreadServer server(1, [&](RfcHandle h) {
        char secret[128];
        std::string seen =
            std::to_string(RfcTakeLogonSecret(h, secret, sizeof secret)) + ":" + secret;
        seen += "/" + std::to_string(RfcTakeLogonSecret(h, secret, sizeof secret));
        seen += "/" + std::to_string(RfcTakeLogonSecret(h, nullptr, 0));
        serverSide.set_value(seen);
    });
    const RfcHandle h = open(server, "USER=ALICE PASSWD=s3cr=t!");
    char clientCopy[128];
    EXPECT_EQ(RfcTakeLogonSecret(h, clientCopy, sizeof clientCopy), -1);  // not a server connection
    // The first take returns the length 7 and the secret, which keeps its '=' intact. The second
    // take returns 0 because the secret was already taken, and the call with a null buffer returns
    // -1.
    EXPECT_EQ(serverSide.get_future().get(), "7:s3cr=t!/0/-1");
    RfcClose(h);
}

TEST_F(Partner, CodePageTraceAndTransactionBracket) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    EXPECT_EQ(RfcSetCodePage(h, "4110"), 0);
    // Only "4110" is accepted here. "UTF8" and null are refused with 1, and the chosen code page
    // and trace flag then show up in the attributes.
    EXPECT_EQ(RfcSetCodePage(h, "UTF8"), 1);
    EXPECT_EQ(RfcSetCodePage(h, nullptr), 1);
    RfcSetTrace(h, 1);
    RfcAttributes a{};
    RfcGetAttributes(h, &a);
    EXPECT_STREQ(a.ownCodePage, "4110");
    EXPECT_STREQ(a.trace, "1");
    RfcSetTrace(h, 0);

    unsigned char area[132] = {};
    RfcErrorInfo info{};
    // The bracket must follow start, then prepare or abort, then commit. Committing with nothing
    // started, starting twice, aborting twice, or using a closed handle each returns 1.
    EXPECT_EQ(RfcTxCommit(h, 0, 0, area, &info), 1);
    EXPECT_STREQ(info.key, "RFC_TX_STATE");
    EXPECT_EQ(RfcTxStart(h, 0, 0, area, &info), 0);
    EXPECT_EQ(RfcTxStart(h, 0, 0, area, &info), 1);
    EXPECT_EQ(RfcTxPrepareToCommit(h, 0, 0, area, &info), 0);
    EXPECT_EQ(RfcTxCommit(h, 0, 0, area, &info), 0);
    EXPECT_EQ(RfcTxStart(h, 0, 0, area, &info), 0);
    EXPECT_EQ(RfcTxAbort(h, 0, 0, area, &info), 0);
    EXPECT_EQ(RfcTxAbort(h, 0, 0, area, &info), 1);
    RfcClose(h);
    EXPECT_EQ(RfcTxStart(h, 0, 0, area, &info), 1);
    EXPECT_STREQ(info.key, "RFC_INVALID_HANDLE");
}

TEST_F(Partner, ConnectStringsThatAreRefused) {
    const struct {
        const char *connect;
        const char *key;
    } cases[] = {
        {nullptr, "RFC_INVALID_PARAMETER"},
        {"HOST=127.0.0.1", "RFC_INVALID_PARAMETER"},              // no port
        {"HOST=10.1.2.3 PORT=3300", "RFC_INVALID_PARAMETER"},     // not loopback
        {"HOST=example.org PORT=3300", "RFC_INVALID_PARAMETER"},  // no name service
        {"PORT=99999", "RFC_INVALID_PARAMETER"},
        {"PORT=3300 COLOUR=blue", "RFC_INVALID_PARAMETER"},
        {"PORT=3300 garbage", "RFC_INVALID_PARAMETER"},
        {"PORT=1", "RFC_COMMUNICATION"},  // nothing listens there
    };
    for (const auto &c : cases) {
        RfcErrorInfo info{};
        // Each refusal sets its key both in the info passed to RfcOpenEx and in the last error.
        EXPECT_EQ(RfcOpenEx(c.connect, &info), 0u) << (c.connect ? c.connect : "null");
        EXPECT_STREQ(info.key, c.key) << (c.connect ? c.connect : "null");
        EXPECT_STREQ(lastError().key, c.key);
    }
}

TEST_F(Partner, AcceptArgumentsThatAreRefused) {
    const std::vector<std::vector<const char *>> cases = {
        {"srv", "-h10.0.0.1", "-p0", "-t1"}, {"srv", "-q"}, {"srv", "plain"}, {"srv", "-tten"}};
    for (auto arguments : cases) {
        arguments.push_back(nullptr);
        EXPECT_EQ(RfcAccept(const_cast<char **>(arguments.data())), 0u) << arguments[1];
        EXPECT_STREQ(lastError().key, "RFC_INVALID_PARAMETER");
    }
    EXPECT_EQ(RfcAccept(nullptr), 0u);
}

TEST_F(Partner, CallsOnAStaleOrWrongSideHandleFail) {
    // 987654 is a handle value this test never obtained, so every call on it reports
    // RFC_INVALID_HANDLE or returns 1.
    EXPECT_EQ(RfcCall(987654, "ECHO", nullptr, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_INVALID_HANDLE");
    EXPECT_EQ(RfcDispatch(987654), 1);
    EXPECT_EQ(RfcGetData(987654, nullptr, nullptr), 1);
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    // A client handle cannot dispatch (RFC_WRONG_SIDE), and RfcGetName fails on it too.
    EXPECT_EQ(RfcDispatch(h), 1);
    EXPECT_STREQ(lastError().key, "RFC_WRONG_SIDE");
    char name[32];
    EXPECT_EQ(RfcGetName(h, name), 1);
    RfcClose(h);
    RfcClose(h);  // a second close finds nothing to do
}

std::vector<std::uint8_t> frame(std::uint8_t version, std::uint8_t type,
                                std::vector<std::uint8_t> payload, std::uint32_t length) {
    // The header is the version, the type, two zero bytes, and the length in four bytes with the
    // lowest byte first. For example, 13 becomes 13,0,0,0. The length is a separate argument so it
    // can disagree with the payload.
    std::vector<std::uint8_t> bytes = {version, type, 0, 0};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

TEST_F(Partner, RepliesThatDoNotFitAreRefusedAndTheConnectionClosed) {
    const struct {
        const char *what;
        std::vector<std::uint8_t> reply;
    } cases[] = {
        {"wrong version", frame(2, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 13)},
        {"unknown type", frame(1, 99, {}, 0)},
        {"length above the maximum", frame(1, 4, {}, 0xffffffffu)},
        {"parameter count beyond the frame", frame(1, 4, {0xff, 0xff, 0xff, 0x7f}, 4)},
        {"value length beyond the frame",
         frame(1, 4, {1, 0, 0, 0, 1, 'A', 0, 0, 0, 0, 0xff, 0xff, 0, 0}, 14)},
        {"table rows beyond the frame",
         frame(1, 4, {0, 0, 0, 0, 1, 0, 0, 0, 1, 'T', 10, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, 18)},
        {"unknown status", frame(1, 4, {0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0}, 13)},
        {"bytes past the end", frame(1, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 14)},
        {"a frame that is not a reply", frame(1, 6, {}, 0)},
    };
    for (const auto &c : cases) {
        // FakeServer's destructor joins its thread, and the thread returns only after the client's
        // side has closed. Each iteration therefore also depends on the layer closing the
        // connection after the error.
        partner::FakeServer server(c.reply);
        const RfcHandle h = RfcOpenEx(server.connectString().c_str(), nullptr);
        ASSERT_NE(h, 0u) << c.what;
        EXPECT_EQ(RfcCallReceive(h, "ECHO", nullptr, nullptr, nullptr, nullptr), 3) << c.what;
        EXPECT_STREQ(lastError().key, "RFC_PROTOCOL_ERROR") << c.what;
        EXPECT_EQ(RfcCall(h, "ECHO", nullptr, nullptr), 1) << c.what;
    }
}

TEST_F(Partner, ReplyCutShortIsCode3AndAnEmptyCloseCode6) {
    {
        // The header declares 13 bytes but only 2 follow before the server shuts its side, which
        // gives code 3. A server that sends nothing after its hello gives code 6.
        partner::FakeServer server(frame(1, 4, {0, 0}, 13));
        const RfcHandle h = RfcOpenEx(server.connectString().c_str(), nullptr);
        EXPECT_EQ(RfcCallReceive(h, "ECHO", nullptr, nullptr, nullptr, nullptr), 3);
    }
    {
        partner::FakeServer server({});
        const RfcHandle h = RfcOpenEx(server.connectString().c_str(), nullptr);
        EXPECT_EQ(RfcCallReceive(h, "ECHO", nullptr, nullptr, nullptr, nullptr), 6);
    }
}

TEST_F(Partner, CallsAboveMaxFrameAreRefusedBeforeSending) {
    partner::ThreadServer server;
    const RfcHandle h = open(server, "MAXFRAME=64");
    std::vector<char> big(100, 'x');
    RfcParameterEntry sent[] = {{const_cast<char *>("CHAR"), 4, RFCTYPE_CHAR, 100, big.data()}, {}};
    // With MAXFRAME=64, the 100-byte value cannot fit, so the call returns 1. The next call
    // succeeding shows the connection was left usable.
    EXPECT_EQ(RfcCall(h, "ECHO", sent, nullptr), 1);
    EXPECT_STREQ(lastError().key, "RFC_FRAME_TOO_LONG");
    EXPECT_EQ(RfcCallReceive(h, "COUNT", nullptr, nullptr, nullptr, nullptr), 0);
    RfcClose(h);
}

TEST_F(Partner, GarbageFromAClientEndsDispatchWithCode3) {
    std::promise<int> ended;
    partner::ThreadServer server(1, [&](RfcHandle h) {
        int code = RfcWaitForRequest(h, 60);
        if (code == 0) code = RfcDispatch(h);
        ended.set_value(code);
    });
    // A client that introduces itself properly, then sends a call frame with a bad name length.
    const int fd = partner::connectSocket(server.port());
    ASSERT_GE(fd, 0);
    // The hello has a one-byte payload of 0. Reading the server's reply before sending ensures the
    // bad call frame follows the finished handshake.
    const auto hello = frame(1, 1, {0}, 1);
    ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    std::uint8_t buffer[512];
    ::recv(fd, buffer, sizeof buffer, 0);
    const auto call = frame(1, 3, {200, 'A'}, 2);
    ::send(fd, call.data(), call.size(), MSG_NOSIGNAL);
    EXPECT_EQ(ended.get_future().get(), 3);
    // recv returning 0 shows that the server closed the connection in order after ending with code
    // 3.
    EXPECT_EQ(::recv(fd, buffer, sizeof buffer, 0), 0);  // the server closed the connection
    ::close(fd);
}

}  // namespace
