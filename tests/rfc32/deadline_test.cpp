// A server of the layer facing peers that are slow, silent or hostile: every wait on a peer has
// a deadline, accepting never waits behind a peer's hello, frames before a session are small,
// and connections beyond the limit are refused and logged through the trace sink.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "partner_support.h"
#include "rfc32.h"

namespace {

std::vector<std::uint8_t> frame(std::uint8_t type, std::vector<std::uint8_t> payload,
                                std::uint32_t length) {
    std::vector<std::uint8_t> bytes = {1, type, 0, 0};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

const std::vector<std::uint8_t> kHello = frame(1, {0}, 1);
// A call of BIG_REPLY without transaction ID, parameters or tables.
const std::vector<std::uint8_t> kBigCall =
    frame(3, {9, 'B', 'I', 'G', '_', 'R', 'E', 'P', 'L', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20);

// A peer on a raw loopback socket; no receive waits longer than ten seconds.
class RawPeer {
public:
    explicit RawPeer(const std::string &port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const timeval wait{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawPeer() { ::close(fd_); }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool connected() const { return connected_; }
    void send(const std::vector<std::uint8_t> &bytes) {
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Sends a hello and takes the server's reply.
    void introduce() {
        send(kHello);
        std::uint8_t header[8];
        ASSERT_EQ(::recv(fd_, header, sizeof header, MSG_WAITALL), 8);
        std::vector<std::uint8_t> rest(header[4] | header[5] << 8);
        ASSERT_EQ(::recv(fd_, rest.data(), rest.size(), MSG_WAITALL),
                  static_cast<ssize_t>(rest.size()));
    }
    // Whether the server closed the connection within the receive wait.
    bool closedByServer() {
        std::uint8_t buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
            if (got < 0) return false;
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

std::mutex linesMutex;
std::vector<std::string> lines;

void collect(void *context, const char *line) {
    std::lock_guard lock(linesMutex);
    static_cast<std::vector<std::string> *>(context)->push_back(line);
}

int count(RfcHandle) { return 0; }

// Answers with a table of 32 MiB, more than a peer's socket buffers take unread.
int bigReply(RfcHandle h) {
    RfcTableEntry tables[] = {
        {const_cast<char *>("ROWS"), 4, 0, 1024, ItCreate("ROWS", 1024, 0, 0), 0, 0}, {}};
    for (int i = 0; i < 32 * 1024; ++i) std::memset(ItAppLine(tables[0].itab), 'b', 1024);
    const int code = RfcSendData(h, nullptr, tables);
    ItDelete(tables[0].itab);
    return code;
}

class Deadlines : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("COUNT", count, "");
        RfcInstallFunction("BIG_REPLY", bigReply, "");
    }
    void SetUp() override {
        {
            std::lock_guard lock(linesMutex);
            lines.clear();
        }
        // Not under linesMutex: the sink takes it while the layer holds its trace lock.
        RfcSetTraceSink(collect, &lines);
    }
    void TearDown() override { RfcSetTraceSink(nullptr, nullptr); }

    static std::string lastKey() {
        RfcErrorInfo info{};
        RfcLastErrorEx(&info);
        return info.key;
    }
    // A client that connects and calls, as the peers around it should not prevent.
    static void goodCall(const partner::ThreadServer &server, const std::string &extra = "") {
        RfcErrorInfo info{};
        const RfcHandle h = RfcOpenEx(server.connectString(extra).c_str(), &info);
        ASSERT_NE(h, 0u) << info.key << ": " << info.message;
        EXPECT_EQ(RfcCallReceive(h, "COUNT", nullptr, nullptr, nullptr, nullptr), 0) << lastKey();
        RfcClose(h);
    }
    static int timesLogged(const std::string &text) {
        std::lock_guard lock(linesMutex);
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(),
            [&](const std::string &line) { return line.find(text) != std::string::npos; }));
    }
    static bool logged(const std::string &text) { return timesLogged(text) > 0; }
};

// Peers that never complete their hello: the one accepting thread serves a good client at
// once, and the server closes each peer by the hello deadline or on its first bytes.
TEST_F(Deadlines, PeersWithoutAHelloHoldNoThreadAndAreClosed) {
    const struct {
        const char *what;
        std::vector<std::uint8_t> sent;
    } cases[] = {
        {"a socket that never writes", {}},
        {"one byte of a hello", {1}},
        {"a hello above the maximum before a session", frame(1, {0, 0, 0, 0}, 200u << 20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        partner::ThreadServer server(1, nullptr, 1, {"-i1"});
        RawPeer peer(server.port());
        ASSERT_TRUE(peer.connected());
        peer.send(c.sent);
        goodCall(server);
        EXPECT_TRUE(peer.closedByServer());
    }
    EXPECT_TRUE(logged("no hello within 1 seconds"));
    EXPECT_TRUE(logged("did not introduce itself"));
}

// Once a session exists, a peer that stalls in a frame, does not take its reply or sends no
// request is dropped by its deadline, and the serving thread is free again.
TEST_F(Deadlines, StalledPeersAreDroppedByTheirDeadline) {
    const struct {
        const char *what;
        const char *argument;
        std::vector<std::uint8_t> sent;
        const char *key;
    } cases[] = {
        {"one byte of a call", "-r1", {3}, "RFC_TIMEOUT"},
        {"a peer that does not read its reply", "-w1", kBigCall, "RFC_TIMEOUT"},
        {"a peer that sends no request", "-l1", {}, "RFC_IDLE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::promise<std::pair<int, std::string>> ended;
        std::atomic<bool> first{true};
        partner::ThreadServer server(2,
                                     [&](RfcHandle h) {
                                         if (!first.exchange(false))
                                             return;  // the good client: served as usual
                                         int code = 0;
                                         while (code == 0) {
                                             code = RfcWaitForRequest(h, 60);
                                             if (code == 0) code = RfcDispatch(h);
                                         }
                                         ended.set_value({code, lastKey()});
                                     },
                                     1, {c.argument});
        RawPeer peer(server.port());
        ASSERT_TRUE(peer.connected());
        peer.introduce();
        peer.send(c.sent);
        auto end = ended.get_future();
        ASSERT_EQ(end.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const auto [code, key] = end.get();
        EXPECT_EQ(code, 3);
        EXPECT_EQ(key, c.key);
        goodCall(server);  // the second connection: the thread serves again
    }
}

TEST_F(Deadlines, ConnectionsBeyondTheLimitAreRefusedAndLogged) {
    partner::ThreadServer server(1, nullptr, 1, {"-c2", "-i30"});
    {
        RawPeer first(server.port()), second(server.port());
        ASSERT_TRUE(first.connected() && second.connected());
        first.send({1});
        second.send({1});
        RawPeer third(server.port());
        EXPECT_TRUE(third.closedByServer());
        EXPECT_TRUE(logged("connections are open, the server's limit"));
    }
    // Once the server has seen the two peers go, their places are free for a good client.
    for (int i = 0; i < 1000 && timesLogged("did not introduce itself") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    goodCall(server);
}

TEST_F(Deadlines, FrameTraceGoesToTheSinkWithoutLogonData) {
    partner::ThreadServer server;
    RfcErrorInfo info{};
    const RfcHandle h =
        RfcOpenEx(server.connectString("USER=ALICE CLIENT=100 DEST=SECRETDEST").c_str(), &info);
    ASSERT_NE(h, 0u) << info.message;
    RfcSetTrace(h, 1);
    EXPECT_EQ(RfcCallReceive(h, "COUNT", nullptr, nullptr, nullptr, nullptr), 0);
    RfcClose(h);
    EXPECT_TRUE(logged("sends Call"));
    EXPECT_TRUE(logged("receives Reply"));
    EXPECT_FALSE(logged("ALICE"));
    EXPECT_FALSE(logged("SECRETDEST"));
}

// A client waits for a reply no longer than its TIMEOUT, also when signals keep interrupting the
// wait: each interruption waits on for the time left, not for the whole TIMEOUT again.
TEST_F(Deadlines, AReplyWaitEndsByTheTimeoutThroughSignals) {
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &before), 0);  // without SA_RESTART
    for (const int signals : {0, 15}) {
        SCOPED_TRACE(std::to_string(signals) + " signals, 200 ms apart");
        partner::FakeServer server({}, true);  // takes the call and never answers
        const RfcHandle h = RfcOpenEx(server.connectString("TIMEOUT=1").c_str(), nullptr);
        ASSERT_NE(h, 0u);
        std::atomic<bool> done{false};
        const pthread_t caller = ::pthread_self();
        std::thread ticker([&] {
            for (int i = 0; i < signals && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (!done) ::pthread_kill(caller, SIGUSR1);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RfcCallReceive(h, "COUNT", nullptr, nullptr, nullptr, nullptr), 3);
        const auto waited = std::chrono::steady_clock::now() - start;
        done = true;
        ticker.join();
        EXPECT_EQ(lastKey(), "RFC_TIMEOUT");
        EXPECT_GE(waited, std::chrono::seconds(1));
        EXPECT_LT(waited, std::chrono::milliseconds(1800));
    }
    ::sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
