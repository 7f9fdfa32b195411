// A server of the RFC layer on its own thread, and the wait for the port it binds, for the
// layer's tests and benchmark. Every server binds port 0 and publishes the port in a file of
// its own, so parallel test runs never collide.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rfc32.h"

namespace partner {

// What a server's functions and callbacks did, line by line in order, for the test to take.
class ServerLog {
public:
    void note(const std::string &line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

inline std::string uniquePortFile(const char *tag) {
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() /
            ("rfc32-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
             std::to_string(counter++) + ".port"))
        .string();
}

// Waits (generously) for a server to publish its port; "" when none came.
inline std::string waitForPort(const std::string &portFile) {
    for (int i = 0; i < 3000; ++i) {
        std::ifstream in(portFile);
        std::string port;
        if (in >> port) {
            std::filesystem::remove(portFile);
            return port;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

// A raw TCP connection to a server on the loopback address, for tests that play a partner
// byte by byte; -1 when it cannot connect.
inline int connectSocket(const std::string &port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

// Plays a client byte by byte: introduces itself with an empty hello, sends `frame`, and returns
// every byte the server sends after its hello reply until it closes ("" when none came).
inline std::string answerAfterHello(const std::string &port, const void *frame, std::size_t size) {
    const int fd = connectSocket(port);
    if (fd < 0) return "";
    const std::uint8_t hello[] = {1, 1, 0, 0, 1, 0, 0, 0, 0};
    ::send(fd, hello, sizeof hello, MSG_NOSIGNAL);
    std::uint8_t buffer[512];
    std::string received;
    if (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        ::send(fd, frame, size, MSG_NOSIGNAL);
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            received.append(reinterpret_cast<char *>(buffer), static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return received;
}

// A raw socket pretending to be a server of the layer, answering the first call with `reply`;
// then it closes its side, or with `stall` sends nothing more until the client goes.
class FakeServer {
public:
    explicit FakeServer(const std::vector<std::uint8_t> &reply, bool stall = false)
        : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Without a port the client's connect fails, and so does the test.
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(listener_, 1) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
        thread_ = std::thread([this, reply, stall] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            std::uint8_t buffer[4096];
            ::recv(fd, buffer, sizeof buffer, 0);  // the Hello
            const std::uint8_t hello[] = {1, 2, 0, 0, 1, 0, 0, 0, 0};
            ::send(fd, hello, sizeof hello, MSG_NOSIGNAL);
            ::recv(fd, buffer, sizeof buffer, 0);  // the Call
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            if (!stall) ::shutdown(fd, SHUT_WR);  // nothing follows the reply
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
                // until the client goes
            }
            ::close(fd);
        });
    }
    ~FakeServer() {
        thread_.join();
        ::close(listener_);
    }
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;
    std::string connectString(const std::string &extra = "") const {
        return "PORT=" + std::to_string(port_) + (extra.empty() ? "" : " " + extra);
    }

private:
    int listener_;
    unsigned port_ = 0;
    std::thread thread_;
};

// Accepts `connections` connections one after the other on each of `threads` threads sharing
// one port, and dispatches each until its client goes; `onAccepted` runs with each new handle
// before dispatching. `arguments` are further accept arguments.
class ThreadServer {
public:
    explicit ThreadServer(int connections = 1,
                          const std::function<void(RfcHandle)> &onAccepted = nullptr,
                          int threads = 1, std::vector<std::string> arguments = {})
        : portFile_(uniquePortFile("thread")) {
        arguments.insert(arguments.begin(), {"rfc32test", "-p0", "-f" + portFile_, "-t60"});
        for (int t = 0; t < threads; ++t) {
            threads_.emplace_back([this, connections, onAccepted, arguments] {
                std::vector<std::string> texts = arguments;
                std::vector<char *> argv;
                argv.reserve(texts.size() + 1);
                for (std::string &text : texts) argv.push_back(text.data());
                argv.push_back(nullptr);
                for (int i = 0; i < connections; ++i) {
                    const RfcHandle h = RfcAccept(argv.data());
                    if (h == 0) return;
                    if (onAccepted) onAccepted(h);
                    int code = 0;
                    while (code == 0) {
                        code = RfcWaitForRequest(h, 60);
                        if (code == 0) code = RfcDispatch(h);
                    }
                    lastCode_ = code;
                    RfcClose(h);
                }
            });
        }
        port_ = waitForPort(portFile_);
    }
    ~ThreadServer() { join(); }
    void join() {
        for (std::thread &thread : threads_) {
            if (thread.joinable()) thread.join();
        }
    }

    const std::string &port() const { return port_; }
    std::string connectString(const std::string &extra = "") const {
        return "HOST=127.0.0.1 PORT=" + port_ + (extra.empty() ? "" : " " + extra);
    }
    // The code that ended dispatching of the last connection.
    int lastCode() const { return lastCode_; }

private:
    std::string portFile_;
    std::string port_;
    std::atomic<int> lastCode_{0};
    std::vector<std::thread> threads_;
};

}  // namespace partner
