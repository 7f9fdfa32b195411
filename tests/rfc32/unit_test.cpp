// Units of several calls: the frames on their own, and units run by a real server over loopback
// under the transaction callbacks, each call checked against its function's interface.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "partner_support.h"
#include "rfc32.h"
#include "rfc32_internal.h"
#include "rfc32_tables.h"
#include "wire.h"

namespace {

using namespace rfc32::wire;

// What the server saw, in order: callbacks and runs, each with what RfcGetUnit told.
partner::ServerLog serverLog;

// Callbacks and Z_BOOK write through here, so each test can compare the server's events in the
// order they happened.
void note(const std::string &line) { serverLog.note(line); }

// SetUp calls this to drop earlier tests' lines, and the resend test expects an empty result after
// a previous take, so each call hands over only what was noted since the last one.
std::vector<std::string> takeLog() { return serverLog.take(); }

// "queue/sequence call/calls function" of the unit being served, or the error key.
std::string unitSeen(RfcHandle h) {
    RfcUnitInfo info{};
    // Outside a unit, such as a plain transactional call, RfcGetUnit fails and the error key
    // (RFC_NO_UNIT in the tests) is returned in place of the unit.
    if (RfcGetUnit(h, &info) != 0) {
        RfcErrorInfo error{};
        RfcLastErrorEx(&error);
        return error.key;
    }
    // For the second of three calls queued as ORDER-4711 with sequence 7 this gives "ORDER-4711/7
    // 2/3 Z_BOOK"; in check no call has run yet, so it reads "ORDER-4711/7 0/3 " with call 0 and
    // an empty function name.
    std::string seen = std::string(info.queue) + "/" + std::to_string(info.sequence) + " " +
                       std::to_string(info.call) + "/" + std::to_string(info.calls) + " " +
                       info.function;
    // Only a unit that has failed gets the suffix, for example " failed 2 RFC_INVALID_CALL", which
    // is what the rollback lines expect.
    if (info.failedCall != 0) {
        seen += " failed " + std::to_string(info.failedCall) + " " + info.key;
    }
    return seen;
}

// The server connection the transaction callbacks belong to (one connection at a time here).
std::atomic<RfcHandle> served{0};

// The callbacks get only the TID, so they read the unit through the handle NotingServer stored;
// returning 0 lets check run the unit and commit succeed.
int check(const char *tid) {
    note(std::string("check ") + tid + " " + unitSeen(served));
    return 0;
}
int commit(const char *tid) {
    note(std::string("commit ") + tid + " " + unitSeen(served));
    return 0;
}
int rollback(const char *tid) {
    note(std::string("rollback ") + tid + " " + unitSeen(served));
    return 0;
}

// Z_BOOK: AMOUNT (INT, required) and the optional table ITEMS of 4-byte rows; raises CLOSED
// for an AMOUNT of 0.
const RfcInterfaceParameter kBookParameters[] = {
    {"AMOUNT", RFC_IMPORTING, RFCTYPE_INT, 4, 0, 0, nullptr, 0},
    {"ITEMS", RFC_TABLES, RFCTYPE_ITAB, 4, 0, 1, nullptr, 0},
};
const char *const kBookExceptions[] = {"CLOSED"};
// The counts 2 and 1 must match the two arrays above; the interface is what makes a CHAR AMOUNT a
// refused call.
const RfcFunctionInterface kBook = {kBookParameters, 2, kBookExceptions, 1};

int book(RfcHandle h) {
    // Starts at -1 so an AMOUNT that never arrived would show as -1 in the log.
    int amount = -1;
    RfcParameterEntry in[] = {{const_cast<char *>("AMOUNT"), 6, RFCTYPE_INT, 4, &amount}, {}};
    // The table handle starts null and is filled by RfcGetData only when ITEMS came with the call;
    // an absent optional table leaves it null, so the loop and the ItDelete both check it.
    RfcTableEntry tables[] = {{const_cast<char *>("ITEMS"), 5, 0, 4, nullptr, 0, 0}, {}};
    if (RfcGetData(h, in, tables) != 0) return 1;
    std::string items;
    // Rows are numbered from 1 to ItFill; each row is 4 bytes with no terminator, so exactly 4 are
    // copied.
    for (unsigned row = 1; tables[0].itab && row <= ItFill(tables[0].itab); ++row) {
        items += " " + std::string(static_cast<const char *>(ItGetLine(tables[0].itab, row)), 4);
    }
    if (tables[0].itab) ItDelete(tables[0].itab);
    note("Z_BOOK " + std::to_string(amount) + items + " " + unitSeen(h));
    // An AMOUNT of 0 raises CLOSED, which fails its call and makes the unit roll back.
    return amount == 0 ? RfcRaiseText(h, "CLOSED", "the book is closed", nullptr) : 0;
}

RfcErrorInfo lastError() {
    RfcErrorInfo info{};
    RfcLastErrorEx(&info);
    return info;
}

class Units : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("Z_BOOK", book, "");
        ASSERT_EQ(RfcInstallInterface("Z_BOOK", &kBook), 0);
        // No confirm callback is installed, so RfcConfirmTransID in these tests exercises only the
        // client side.
        RfcInstallTransactionControl(check, commit, rollback, nullptr);
    }
    static void TearDownTestSuite() {
        // Removes the callbacks so later suites in the same process do not call into this file's
        // log.
        RfcInstallTransactionControl(nullptr, nullptr, nullptr, nullptr);
    }
    void SetUp() override { takeLog(); }

    static RfcHandle open(const partner::ThreadServer &server) {
        RfcErrorInfo info{};
        const RfcHandle h = RfcOpenEx(server.connectString().c_str(), &info);
        EXPECT_NE(h, 0u) << info.key << ": " << info.message;
        return h;
    }
};

// The values of one Z_BOOK call: AMOUNT as an INT, or as CHAR to break the interface.
struct Booking {
    int amount;
    unsigned type = RFCTYPE_INT;
    RfcParameterEntry entries[2] = {};
    // Rebuilt on each call so a changed type takes effect; the entry points at this Booking's
    // amount, so the Booking must outlive the send, and entries[1] stays zeroed as the list's end.
    RfcParameterEntry *set() {
        entries[0] = {const_cast<char *>("AMOUNT"), 6, type, 4, &amount};
        return entries;
    }
};

// A server whose transaction callbacks can read the unit of the one connection it serves.
struct NotingServer : partner::ThreadServer {
    // The lambda stores whatever handle the server hands it in served, which check, commit and
    // rollback then read.
    NotingServer() : partner::ThreadServer(1, [](RfcHandle h) { served = h; }) {}
};

// Sends Z_BOOK once for each amount in `amounts` as one unit; the code, *failed the failed call.
int sendBookings(RfcHandle h, const char *tid, const std::vector<Booking *> &bookings,
                 unsigned *failed, RfcTableEntry *tables = nullptr) {
    std::vector<RfcUnitCall> calls;
    calls.reserve(bookings.size());
    // Every call of the unit shares the same tables array, or none.
    for (Booking *b : bookings) calls.push_back({"Z_BOOK", b->set(), tables});
    // The queue ORDER-4711 and sequence 7 are fixed, which is why every expected log line carries
    // "ORDER-4711/7".
    return RfcSendUnit(h, tid, "ORDER-4711", 7, calls.data(), unsigned(calls.size()), failed);
}

TEST_F(Units, CallsRunInOrderUnderOneTransactionAndAResendIsAnsweredWithoutRunning) {
    NotingServer server;
    const RfcHandle h = open(server);
    Booking first{5}, second{6}, third{7};
    // Starts at 99 so the test shows a successful send writes 0 into it.
    unsigned failed = 99;
    ASSERT_EQ(sendBookings(h, "TID-ORDER", {&first, &second, &third}, &failed), 0)
        << lastError().message;
    EXPECT_EQ(failed, 0u);
    // Check runs before any call and sees call 0, the three calls run as 1/3 to 3/3, and commit
    // sees the last call.
    const std::vector<std::string> ran = {
        "check TID-ORDER ORDER-4711/7 0/3 ",        "Z_BOOK 5 ORDER-4711/7 1/3 Z_BOOK",
        "Z_BOOK 6 ORDER-4711/7 2/3 Z_BOOK",         "Z_BOOK 7 ORDER-4711/7 3/3 Z_BOOK",
        "commit TID-ORDER ORDER-4711/7 3/3 Z_BOOK",
    };
    EXPECT_EQ(takeLog(), ran);
    // The confirmation was lost: the unit comes again and is answered as done.
    ASSERT_EQ(sendBookings(h, "TID-ORDER", {&first, &second, &third}, &failed), 0);
    // The resend runs nothing, not even the check callback, so the log stays empty.
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    EXPECT_EQ(RfcConfirmTransID(h, "TID-ORDER"), 0);
    RfcClose(h);
}

TEST_F(Units, AFailedCallRollsTheUnitBackAndTheReplyNamesIt) {
    NotingServer server;
    const RfcHandle h = open(server);
    Booking good{5}, wrongType{6}, closed{0};
    // AMOUNT sent as CHAR breaks kBook's INT declaration, so the server refuses the second call
    // without running it.
    wrongType.type = RFCTYPE_CHAR;
    const struct {
        const char *tid;
        std::vector<Booking *> bookings;
        int code;
        unsigned failed;
        const char *key, *message;
        std::vector<std::string> log;
    } cases[] = {
        {"TID-INVALID",
         {&good, &wrongType, &good},
         1,
         2,
         "RFC_INVALID_CALL",
         "Z_BOOK: parameter AMOUNT",
         {"check TID-INVALID ORDER-4711/7 0/3 ", "Z_BOOK 5 ORDER-4711/7 1/3 Z_BOOK",
          "rollback TID-INVALID ORDER-4711/7 2/3 Z_BOOK failed 2 RFC_INVALID_CALL"}},
        {"TID-RAISED",
         {&good, &good, &closed},
         2,
         3,
         "CLOSED",
         "the book is closed",
         {"check TID-RAISED ORDER-4711/7 0/3 ", "Z_BOOK 5 ORDER-4711/7 1/3 Z_BOOK",
          "Z_BOOK 5 ORDER-4711/7 2/3 Z_BOOK", "Z_BOOK 0 ORDER-4711/7 3/3 Z_BOOK",
          "rollback TID-RAISED ORDER-4711/7 3/3 Z_BOOK failed 3 CLOSED"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tid);
        unsigned failed = 0;
        // A refused call gives code 1 and a raised exception gives code 2; in both cases the third
        // call of TID-INVALID and everything after the failure is left unrun.
        EXPECT_EQ(sendBookings(h, c.tid, c.bookings, &failed), c.code);
        const RfcErrorInfo error = lastError();
        EXPECT_EQ(failed, c.failed);
        EXPECT_STREQ(error.key, c.key);
        EXPECT_NE(std::strstr(error.message, c.message), nullptr) << error.message;
        EXPECT_EQ(takeLog(), c.log);
    }
    // Nothing was committed: the failed unit runs when it is sent again.
    unsigned failed = 0;
    // Only one booking goes this time; check, one run and commit make three lines, showing that
    // the earlier TID-RAISED unit left no commit behind.
    EXPECT_EQ(sendBookings(h, "TID-RAISED", {&good}, &failed), 0);
    EXPECT_EQ(takeLog().size(), 3u);
    RfcClose(h);
}

TEST_F(Units, ACallOfAUnitCarriesTables) {
    NotingServer server;
    const RfcHandle h = open(server);
    RfcItabHandle items = ItCreate("ITEMS", 4, 0, 0);
    for (const char *row : {"AAAA", "BBBB"}) std::memcpy(ItAppLine(items), row, 4);
    // The entry hands over the caller's table; the caller still deletes it after the send.
    RfcTableEntry tables[] = {{const_cast<char *>("ITEMS"), 5, 0, 4, items, 0, 0}, {}};
    Booking booking{3};
    unsigned failed = 0;
    ASSERT_EQ(sendBookings(h, "TID-TABLE", {&booking}, &failed, tables), 0) << lastError().message;
    const std::vector<std::string> log = takeLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "Z_BOOK 3 AAAA BBBB ORDER-4711/7 1/1 Z_BOOK");
    ItDelete(items);
    RfcClose(h);
}

TEST_F(Units, APlainCallIsNoUnit) {
    NotingServer server;
    const RfcHandle h = open(server);
    int amount = 4;
    RfcParameterEntry in[] = {{const_cast<char *>("AMOUNT"), 6, RFCTYPE_INT, 4, &amount}, {}};
    EXPECT_EQ(RfcIndirectCallEx(h, "Z_BOOK", in, nullptr, "TID-PLAIN"), 0);
    // Inside a plain transactional call, every callback and the function itself get RFC_NO_UNIT
    // from RfcGetUnit.
    const std::vector<std::string> plain = {"check TID-PLAIN RFC_NO_UNIT", "Z_BOOK 4 RFC_NO_UNIT",
                                            "commit TID-PLAIN RFC_NO_UNIT"};
    EXPECT_EQ(takeLog(), plain);
    RfcClose(h);
}

TEST_F(Units, APartnerWithoutUnitsIsSentNothingAndTheCallerToldSo) {
    // Set before the server starts and the client opens, so both hellos leave out units and the
    // connection is made without them.
    rfc32SetFeatures("interfaces");  // both sides of this process now hello as older partners do
    NotingServer server;
    const RfcHandle h = open(server);
    // Restored at once so later tests get partners that offer units; the open connection keeps
    // what its hello agreed.
    rfc32SetFeatures("interfaces units");
    Booking booking{1};
    unsigned failed = 9;
    EXPECT_EQ(sendBookings(h, "TID-OLD", {&booking}, &failed), 1);
    EXPECT_STREQ(lastError().key, "RFC_NOT_SUPPORTED");
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    // The connection is as it was: a single transactional call goes through.
    int amount = 1;
    RfcParameterEntry in[] = {{const_cast<char *>("AMOUNT"), 6, RFCTYPE_INT, 4, &amount}, {}};
    // The same TID goes through because the refused unit never reached the server.
    EXPECT_EQ(RfcIndirectCallEx(h, "Z_BOOK", in, nullptr, "TID-OLD"), 0);
    RfcClose(h);
}

TEST_F(Units, UnitsTheCallerCannotSendAreRefusedBeforeAnythingIsSent) {
    NotingServer server;
    const RfcHandle h = open(server);
    Booking booking{1};
    RfcUnitCall one[] = {{"Z_BOOK", booking.set(), nullptr}};
    // One more than the 1000 calls a unit may hold.
    std::vector<RfcUnitCall> tooMany(1001, one[0]);
    const struct {
        const char *tid, *queue;
        const RfcUnitCall *calls;
        unsigned count;
        const char *key;
    } cases[] = {
        {nullptr, nullptr, one, 1, "RFC_INVALID_TID"},
        {"0123456789012345678901234", nullptr, one, 1, "RFC_INVALID_TID"},
        {"TID", "ORDER 4711", one, 1, "RFC_INVALID_QUEUE"},
        {"TID", nullptr, one, 0, "RFC_INVALID_PARAMETER"},
        {"TID", nullptr, tooMany.data(), 1001, "RFC_INVALID_PARAMETER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // A null failed pointer is passed here; refusals that happen before sending must not
        // depend on it.
        EXPECT_EQ(RfcSendUnit(h, c.tid, c.queue, 0, c.calls, c.count, nullptr), 1);
        EXPECT_STREQ(lastError().key, c.key);
    }
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    RfcClose(h);
}

// The feature words made the hello longer than a small maximum frame; it goes whole anyway.
TEST_F(Units, AHelloGoesWholeWhateverTheMaximumFrame) {
    NotingServer server;
    RfcErrorInfo info{};
    const RfcHandle h = RfcOpenEx(server.connectString("MAXFRAME=40").c_str(), &info);
    ASSERT_NE(h, 0u) << info.key << ": " << info.message;
    Booking booking{2};
    // A successful plain call shows that the hello, though longer than 40 bytes, was neither cut
    // nor refused.
    EXPECT_EQ(RfcCallReceive(h, "Z_BOOK", booking.set(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"Z_BOOK 2 RFC_NO_UNIT"});
    RfcClose(h);
}

// A UnitRequest of one call of `function` with `calls` as its call count.
Buffer unitFrame(std::string_view function, std::uint32_t calls) {
    Buffer buffer;
    Writer out(buffer);
    out.begin(FrameType::UnitRequest);
    out.text("TID");
    out.text("Q1");
    out.u64(42);
    out.u32(calls);
    // For a count above the limit only kMaxUnitCalls + 1 calls are written, enough to break the
    // bound without building a huge frame; each call is a one-byte name length, the name and two
    // zero words.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(calls, kMaxUnitCalls + 1); ++i) {
        out.u8(static_cast<std::uint8_t>(function.size()));
        out.bytes(function.data(), function.size());
        out.u32(0);
        out.u32(0);
    }
    out.finish(kDefaultMaxPayload);
    return buffer;
}

TEST(UnitFrames, AUnitDecodesToItsCalls) {
    const Buffer frame = unitFrame("Z_BOOK", 2);
    Unit unit;
    std::string error;
    ASSERT_TRUE(decodeUnit(frame.data() + kHeaderSize, frame.size() - kHeaderSize, unit, error))
        << error;
    EXPECT_EQ(unit.transactionId, "TID");
    EXPECT_EQ(unit.queue, "Q1");
    EXPECT_EQ(unit.sequence, 42u);
    ASSERT_EQ(unit.calls.size(), 2u);
    EXPECT_EQ(unit.calls[1].function, "Z_BOOK");
    // Payload lengths 0 up to one short of the whole are tried, and every one must be refused.
    for (std::size_t cut = kHeaderSize; cut < frame.size(); ++cut) {
        EXPECT_FALSE(decodeUnit(frame.data() + kHeaderSize, cut - kHeaderSize, unit, error));
    }
}

// A client that breaks the bounds of a unit is refused with an Abort that says why.
TEST(UnitFrames, UnitsBeyondTheBoundsAreAnsweredWithAnAbort) {
    const struct {
        Buffer frame;
        const char *reason;
    } cases[] = {
        {unitFrame("Z_BOOK", kMaxUnitCalls + 1), "unit refused: a unit holds 1 to 1000 calls"},
        {unitFrame("Z_BOOK", 0), "unit refused: a unit holds 1 to 1000 calls"},
        {unitFrame(std::string(kMaxName + 1, 'F'), 1),
         "unit refused: unit call's function name does not fit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        partner::ThreadServer server;
        const std::string received =
            partner::answerAfterHello(server.port(), c.frame.data(), c.frame.size());
        // The reply needs a header plus 2 bytes; byte 1 of the header is the frame type, and the
        // reason text follows the 2 bytes after the header.
        ASSERT_GE(received.size(), kHeaderSize + 2);
        EXPECT_EQ(received[1], static_cast<char>(FrameType::Abort));
        EXPECT_EQ(received.substr(kHeaderSize + 2), c.reason);
        server.join();
        // Once it has sent the Abort, the server thread ends with code 3.
        EXPECT_EQ(server.lastCode(), 3);
    }
}

}  // namespace
