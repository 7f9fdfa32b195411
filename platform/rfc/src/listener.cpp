// Accepting connections: one listening socket per host, port and port file, whose own thread
// accepts clients and completes their hellos with poll(), so that a peer that is slow to
// introduce itself holds no server thread. RfcAccept hands out established connections only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connection.h"
#include "endpoint.h"
#include "rfc32.h"
#include "trace.h"

using namespace rfc32;

namespace {

using Clock = std::chrono::steady_clock;

// A hello tells a few short texts: anything larger before a session exists is refused unread.

struct AcceptSettings {
    std::string host = "127.0.0.1";
    // "0" lets the system pick a free port; listenerFor then reads the bound port back with
    // getsockname and, when a port file is named, writes it there.
    std::string port = "0";
    std::string portFile;
    std::string program = "rfcserver";
    // A negative wait makes take wait without end for an established connection; the waits here
    // are in seconds.
    int acceptWait = -1;
    int transactionWait = 30;
    int helloWait = 10;
    int frameWait = kDefaultFrameWait;
    int sendWait = kDefaultSendWait;
    int idleWait = 0;
    // Compared against the listener's count of live Admission objects, which includes clients
    // still owing their hello.
    int maxConnections = 256;
    // Set by -m, which is parsed apart from kNumberArguments because this field is unsigned
    // 32-bit, not int.
    std::uint32_t maxPayload = wire::kDefaultMaxPayload;
};

// The accept arguments that take a number: letter, where it goes, its largest value.
struct NumberArgument {
    char letter;
    int AcceptSettings::*field;
    unsigned long largest;
};
// Letters found here need a number no larger than the third column: "-t30" sets acceptWait to 30,
// while "-c70000" is refused because it exceeds 65536.
constexpr NumberArgument kNumberArguments[] = {
    {'t', &AcceptSettings::acceptWait, 86400},     {'x', &AcceptSettings::transactionWait, 86400},
    {'i', &AcceptSettings::helloWait, 86400},      {'r', &AcceptSettings::frameWait, 86400},
    {'w', &AcceptSettings::sendWait, 86400},       {'l', &AcceptSettings::idleWait, 86400},
    {'c', &AcceptSettings::maxConnections, 65536},
};

// argv[0] names the program, cut to kMaxName; each later item is "-<letter><value>", with the
// value being everything after the second character. A repeated letter overwrites the earlier
// value, and the first bad item stops parsing with `error` set.
bool parseAcceptArguments(char **argv, AcceptSettings &s, std::string &error) {
    if (!argv || !argv[0]) {
        error = "no argument vector";
        return false;
    }
    s.program = std::string(argv[0]).substr(0, wire::kMaxName);
    for (char **arg = argv + 1; *arg; ++arg) {
        const std::string item = *arg;
        if (item.size() < 2 || item[0] != '-') {
            error = "accept argument is not of the form -<letter><value>: " + item.substr(0, 64);
            return false;
        }
        const std::string value = item.substr(2);
        unsigned long number = 0;
        const auto numeric =
            std::find_if(std::begin(kNumberArguments), std::end(kNumberArguments),
                         [&](const NumberArgument &a) { return a.letter == item[1]; });
        if (numeric != std::end(kNumberArguments) || item[1] == 'm') {
            // The ternary keeps the end iterator from being dereferenced when the letter is 'm'.
            const unsigned long largest = item[1] == 'm' ? UINT32_MAX : numeric->largest;
            if (!parseNumber(value, number) || (item[1] != 'm' && number > largest)) {
                error = "accept argument " + item.substr(0, 2) + " needs a number";
                return false;
            }
            // For -m, values above UINT32_MAX are clamped to it rather than refused.
            if (item[1] == 'm')
                s.maxPayload = static_cast<std::uint32_t>(std::min(number, largest));
            else
                s.*(numeric->field) = static_cast<int>(number);
            continue;
        }
        switch (item[1]) {
        case 'h': s.host = value; break;
        case 'p': s.port = value; break;
        case 'f': s.portFile = value; break;
        case 'n': s.program = value.substr(0, wire::kMaxName); break;
        default: error = "unknown accept argument " + item.substr(0, 2); return false;
        }
    }
    return true;
}

// Writes the bound port to the port file through a temporary name, so that a reader never
// sees half a number.
bool publishPort(const std::string &path, unsigned port, std::string &error) {
    // rename replaces the target in one step, so a reader sees either the old file or the whole
    // new number.
    const std::string temporary = path + ".tmp";
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (!file) {
        error = "cannot write the port file: " + std::string(std::strerror(errno));
        return false;
    }
    std::fprintf(file, "%u\n", port);
    const bool written =
        std::fclose(file) == 0 && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) error = "cannot write the port file: " + std::string(std::strerror(errno));
    return written;
}

// Formats "address:port" with no brackets for IPv6; any other family gives ":0". Callers split at
// the last colon, which stays correct for IPv6 text.
std::string addressText(const sockaddr_storage &address) {
    char text[INET6_ADDRSTRLEN] = "";
    unsigned port = 0;
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return std::string(text) + ":" + std::to_string(port);
}

// Counts a connection under its listener's limit for as long as it lives.
struct Admission {
    // The shared counter outlives the Listener's use of it: each connection holds its Admission,
    // and the count drops only when that connection is destroyed.
    explicit Admission(std::shared_ptr<std::atomic<int>> open) : open(std::move(open)) {
        ++*this->open;
    }
    ~Admission() { --*open; }
    Admission(const Admission &) = delete;
    Admission &operator=(const Admission &) = delete;
    std::shared_ptr<std::atomic<int>> open;
};

// A listening socket, shared by every RfcAccept with the same host, port and port file, so
// that several server threads accept on one port (port 0 included). Kept for the process.
class Listener {
public:
    Listener(int fd, std::string text, const AcceptSettings &settings)
        : fd_(fd), text_(std::move(text)), settings_(settings) {
        // The detached thread uses `this` for the rest of the process, which holds because
        // listeners are never destroyed.
        std::thread([this] { run(); }).detach();
    }

    const std::string &text() const { return text_; }

    // The settings of the latest RfcAccept apply to the hellos that follow.
    void update(const AcceptSettings &settings) {
        std::lock_guard lock(mutex_);
        // run copies these settings once per poll round, so a change takes effect from the next
        // round.
        settings_ = settings;
    }

    // An established connection, waiting at most `seconds` (negative: without end).
    ConnectionPtr take(int seconds) {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return !established_.empty(); };
        if (seconds < 0) {
            // Each established connection wakes one taker, and a taker that times out gets null
            // while the queue stays as it was.
            introduced_.wait(lock, ready);
        } else if (!introduced_.wait_for(lock, std::chrono::seconds(seconds), ready)) {
            return nullptr;
        }
        ConnectionPtr connection = std::move(established_.front());
        established_.pop_front();
        return connection;
    }

private:
    struct Pending {
        ConnectionPtr connection;
        Clock::time_point deadline;
    };

    // Accepts every waiting client, or refuses it when the limit is reached.
    void acceptClients(const AcceptSettings &settings) {
        for (;;) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            // The listening socket is non-blocking, so this loop takes every waiting client and
            // ends on EAGAIN.
            const int fd =
                ::accept4(fd_, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // Other errors are logged, then a 100 ms pause keeps poll, which still reports the
                // socket readable, from spinning.
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Out of descriptors, most likely: tell, and let poll come back to it.
                    logRefusal("rfc32: cannot accept on " + text_ + ": " + std::strerror(errno));
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                return;
            }
            const std::string from = addressText(peer);
            // Example: with the limit 256 and 256 connections counted, the next client is closed
            // before anything is read from it.
            if (*open_ >= settings.maxConnections) {
                logRefusal("rfc32: refused a connection from " + from + " on " + text_ + ": " +
                           std::to_string(settings.maxConnections) +
                           " connections are open, the server's limit");
                ::close(fd);
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto connection = std::make_shared<Connection>(fd, true, settings.maxPayload, 0);
            // Counting starts here, before the hello, so clients that never introduce themselves
            // still use up places.
            connection->admission = std::make_shared<Admission>(open_);
            connection->sendWait = settings.sendWait;
            Attributes &a = connection->attributes;
            a.program = settings.program;
            a.codePage = "1100";
            a.host = hostName();
            // Strips the ":port" appended by addressText.
            a.partnerAddress = from.substr(0, from.rfind(':'));
            pending_.push_back(
                {std::move(connection), Clock::now() + std::chrono::seconds(settings.helloWait)});
        }
    }

    // Takes what a pending client sent; true when it is done with, introduced or dropped.
    bool progress(Pending &p) {
        Connection &c = *p.connection;
        wire::Header header;
        // The hello frame is capped at kMaxHelloPayload; kNothingYet means the frame is still
        // incomplete, so the client stays pending.
        const int code = receiveArrivedFrame(c, header, wire::kMaxHelloPayload);
        if (code == kNothingYet) return false;
        std::string error;
        if (code != kOk || header.type != wire::FrameType::Hello || !readHello(c, error)) {
            logRefusal("rfc32: closed a connection from " + c.attributes.partnerAddress + " on " +
                       text_ + ": it did not introduce itself with a valid hello");
            // Returning true without moving the connection out lets run drop it, which releases
            // its Admission.
            return true;
        }
        writeHello(c, wire::FrameType::HelloReply);
        // A client whose HelloReply cannot be sent is dropped instead of being queued.
        if (sendFrame(c) != kOk) return true;
        std::lock_guard lock(mutex_);
        established_.push_back(std::move(p.connection));
        introduced_.notify_one();
        return true;
    }

    void run() {
        std::vector<pollfd> polled;
        for (;;) {
            // A snapshot copied under the lock, so poll and the work that follows run without
            // holding mutex_.
            AcceptSettings settings;
            {
                std::lock_guard lock(mutex_);
                settings = settings_;
            }
            // polled[0] is the listening socket and polled[i + 1] is pending_[i]; this alignment
            // holds because new clients are appended only after the pending loop below.
            polled.assign(1, pollfd{fd_, POLLIN, 0});
            auto nearest = Clock::time_point::max();
            for (const Pending &p : pending_) {
                polled.push_back({p.connection->fd, POLLIN, 0});
                nearest = std::min(nearest, p.deadline);
            }
            // With nothing pending, poll waits without end; otherwise it waits until the nearest
            // hello deadline, rounded up and never below 0, so a deadline 2.3 ms away gives a 3 ms
            // wait.
            int timeout = -1;
            if (nearest != Clock::time_point::max()) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now());
                timeout =
                    static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
            }
            // After EINTR the loop still goes on, with revents still zero, so expired deadlines
            // are enforced anyway.
            if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            const auto now = Clock::now();
            std::vector<Pending> waiting;
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                Pending &p = pending_[i];
                // A client that sent only part of its frame still falls through to the deadline
                // check.
                if (polled[i + 1].revents != 0 && progress(p)) continue;
                if (now >= p.deadline) {
                    logRefusal("rfc32: closed a connection from " +
                               p.connection->attributes.partnerAddress + " on " + text_ +
                               ": no hello within " + std::to_string(settings.helloWait) +
                               " seconds");
                    continue;
                }
                waiting.push_back(std::move(p));
            }
            // The old entries end up in `waiting`: the dropped ones still own their connections,
            // and the established ones were moved out.
            pending_.swap(waiting);
            // Clearing destroys the dropped connections and their Admissions, so acceptClients
            // counts only the clients still open.
            waiting.clear();  // the dropped ones give back their places before new clients come
            if (polled[0].revents != 0) acceptClients(settings);
        }
    }

    const int fd_;
    const std::string text_;
    std::mutex mutex_;
    std::condition_variable introduced_;
    AcceptSettings settings_;
    std::deque<ConnectionPtr> established_;
    // Touched only by the listener's thread, which is why it needs no lock.
    std::vector<Pending> pending_;  // the listener's thread only
    const std::shared_ptr<std::atomic<int>> open_ = std::make_shared<std::atomic<int>>(0);
};

// Never destroyed: listeners live for the process.
std::mutex &listenersMutex = *new std::mutex;
// These are never destroyed, so detached listener threads never see them torn down at process
// exit.
std::map<std::string, Listener *> &listeners = *new std::map<std::string, Listener *>;

// The listener for these settings, made on first use.
Listener *listenerFor(const AcceptSettings &s, std::string &error) {
    std::lock_guard lock(listenersMutex);
    // Settings with the same host, port and port file share one listener, and the latest caller's
    // settings replace the earlier ones.
    const std::string key = s.host + "\n" + s.port + "\n" + s.portFile;
    if (auto known = listeners.find(key); known != listeners.end()) {
        known->second->update(s);
        return known->second;
    }
    Endpoint endpoint;
    if (!resolveLoopback(s.host, s.port, endpoint, error)) return nullptr;
    // Non-blocking so that acceptClients can stop at EAGAIN; each step's failure closes the socket
    // and reports errno from the failing call.
    const int fd =
        ::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr *>(&endpoint.address), endpoint.length) != 0 ||
        ::listen(fd, 128) != 0) {
        error = "cannot listen on " + endpoint.text + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    const std::string text = addressText(bound);
    // If the port file cannot be written, nothing is registered, so a later RfcAccept with the
    // same settings tries again from the start.
    if (!s.portFile.empty() &&
        !publishPort(s.portFile, std::stoul(text.substr(text.rfind(':') + 1)), error)) {
        ::close(fd);
        return nullptr;
    }
    Listener *made = new Listener(fd, s.host + text.substr(text.rfind(':')), s);
    listeners.emplace(key, made);
    return made;
}

}  // namespace

// Fails with kFailure on a bad argument or listen error and with kNothingYet when no client is
// established within acceptWait; either way it returns 0.
extern "C" RfcHandle RfcAccept(char **argv) {
    AcceptSettings settings;
    std::string error;
    Listener *listening = nullptr;
    if (!parseAcceptArguments(argv, settings, error) ||
        !(listening = listenerFor(settings, error))) {
        fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", error);
        return 0;
    }
    ConnectionPtr connection = listening->take(settings.acceptWait);
    if (!connection) {
        fail(kNothingYet, kGroupCommunication, "RFC_TIMEOUT",
             "no client connected to " + listening->text() + " in time");
        return 0;
    }
    Connection &c = *connection;
    // These are the taking call's settings; the hello was handled under the listener's settings at
    // that time, including the maxPayload used to make the connection.
    c.maxPayload = settings.maxPayload;
    c.frameWait = settings.frameWait;
    c.sendWait = settings.sendWait;
    c.transactionWait = settings.transactionWait;
    c.idleWait = settings.idleWait;
    // Idle time is counted from when the connection is handed out, not from when it was accepted.
    c.idleSince = Clock::now();
    return registerConnection(std::move(connection));
}
