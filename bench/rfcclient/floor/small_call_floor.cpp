// The native side of the small-call benchmark (SmallCallFloor.java): the RFC layer's server of
// ECHO_SMALL on threads of this process, a relay that records the frames of one real call, the
// floor that moves exactly those bytes over a raw loopback socket, and the C client through the
// layer for comparison.
#include <arpa/inet.h>
#include <jni.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_io.h"
#include "partner_support.h"
#include "rfc32.h"
#include "small_echo.h"

namespace {

using benchsupport::echoSmall;
using benchsupport::receiveAll;
using benchsupport::sendAll;

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kCallFrame = 3;
constexpr std::uint8_t kReplyFrame = 4;
constexpr std::uint8_t kCloseFrame = 7;
// The small call's frames are a few dozen bytes; anything larger is not the frame looked for.
constexpr std::uint32_t kLargestFrame = 1u << 16;

void noDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A listening socket on a free loopback port; -1 on failure.
int listenOnFreePort(int &port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    noDelay(fd);
    return fd;
}

// One whole frame, header included; false at the end of the stream or for an oversized frame.
bool readFrame(int fd, Bytes &frame) {
    frame.resize(kHeaderSize);
    if (!receiveAll(fd, frame.data(), kHeaderSize)) return false;
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | frame[4 + static_cast<unsigned>(i)];
    if (length > kLargestFrame) return false;
    frame.resize(kHeaderSize + length);
    return receiveAll(fd, frame.data() + kHeaderSize, length);
}

// Everything the benchmark holds between its steps; one benchmark per process.
struct Bench {
    std::optional<partner::ThreadServer> server;
    int serverPort = 0;
    std::thread relay;
    Bytes request, reply;  // the recorded frames of the call
    int floorClient = -1;
    std::thread floorResponder;
    RfcHandle layerClient = 0;
};
Bench bench;

// Passes frames one way and the answer back, as the layer's strict request and reply require,
// keeping the last Call and Reply; ends when the client closes.
void relayOneConnection(int listener) {
    const int client = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int server = connectTo(bench.serverPort);
    if (client >= 0 && server >= 0) {
        noDelay(client);
        Bytes frame;
        while (readFrame(client, frame) && sendAll(server, frame.data(), frame.size())) {
            const std::uint8_t type = frame[1];
            if (type == kCloseFrame) break;
            if (type == kCallFrame) bench.request = frame;
            if (!readFrame(server, frame) || !sendAll(client, frame.data(), frame.size())) break;
            if (frame[1] == kReplyFrame) bench.reply = frame;
        }
    }
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
}

}  // namespace

extern "C" {

// Serves ECHO_SMALL for `connections` clients, one thread each; returns the port, or 0.
JNIEXPORT jint JNICALL
Java_com_tarvik_sap_bapi_client_SmallCallFloor_startServer(JNIEnv *, jclass, jint connections) {
    RfcInstallFunction("ECHO_SMALL", echoSmall, "");
    bench.server.emplace(1, nullptr, connections);
    const std::string &port = bench.server->port();
    bench.serverPort = port.empty() ? 0 : std::stoi(port);
    return bench.serverPort;
}

// A relay to the server for one connection; returns the port the client opens, or 0.
JNIEXPORT jint JNICALL Java_com_tarvik_sap_bapi_client_SmallCallFloor_startRecording(JNIEnv *,
                                                                                     jclass) {
    int port = 0;
    const int listener = listenOnFreePort(port);
    if (listener < 0) return 0;
    bench.relay = std::thread(relayOneConnection, listener);
    return port;
}

// After the recorded connection closed: the sizes of its call's request and reply frames,
// request * 65536 + reply, or 0 when none was recorded.
JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_client_SmallCallFloor_recorded(JNIEnv *, jclass) {
    if (bench.relay.joinable()) bench.relay.join();
    if (bench.request.empty() || bench.reply.empty()) return 0;
    return static_cast<jlong>(bench.request.size()) * 65536 +
           static_cast<jlong>(bench.reply.size());
}

// The floor: a raw loopback connection with TCP_NODELAY on both ends to a responder thread that
// reads the recorded request's length and answers with the recorded reply's bytes.
JNIEXPORT jboolean JNICALL Java_com_tarvik_sap_bapi_client_SmallCallFloor_openFloor(JNIEnv *,
                                                                                    jclass) {
    int port = 0;
    const int listener = listenOnFreePort(port);
    if (listener < 0) return JNI_FALSE;
    bench.floorClient = connectTo(port);
    const int responder = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    if (bench.floorClient < 0 || responder < 0) return JNI_FALSE;
    noDelay(responder);
    bench.floorResponder = std::thread([responder] {
        Bytes in(bench.request.size());
        while (receiveAll(responder, in.data(), in.size()) &&
               sendAll(responder, bench.reply.data(), bench.reply.size())) {
        }
        ::close(responder);
    });
    return JNI_TRUE;
}

// `calls` round trips of the floor: one write of the request, one read of the reply's length.
// Nanoseconds, or -1 when the connection failed.
JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_client_SmallCallFloor_floorRound(JNIEnv *, jclass,
                                                                                  jint calls) {
    thread_local Bytes in;
    in.resize(bench.reply.size());
    const auto start = std::chrono::steady_clock::now();
    for (jint i = 0; i < calls; ++i) {
        if (::send(bench.floorClient, bench.request.data(), bench.request.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(bench.request.size()) ||
            !receiveAll(bench.floorClient, in.data(), in.size())) {
            return -1;
        }
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
}

// The same call from C through the layer's client, for comparison.
JNIEXPORT jboolean JNICALL Java_com_tarvik_sap_bapi_client_SmallCallFloor_openLayerClient(JNIEnv *,
                                                                                          jclass) {
    const std::string connect =
        "HOST=127.0.0.1 PORT=" + std::to_string(bench.serverPort) + " CODEPAGE=4110";
    bench.layerClient = RfcOpenEx(connect.c_str(), nullptr);
    return bench.layerClient != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_com_tarvik_sap_bapi_client_SmallCallFloor_layerRound(JNIEnv *, jclass,
                                                                                  jint calls) {
    char text[10];
    std::memcpy(text, "HELLO     ", sizeof text);
    int number = 42;
    RfcParameterEntry values[] = {{const_cast<char *>("CHAR"), 4, RFCTYPE_CHAR, 10, text},
                                  {const_cast<char *>("INT"), 3, RFCTYPE_INT, 4, &number},
                                  {}};
    const auto start = std::chrono::steady_clock::now();
    for (jint i = 0; i < calls; ++i) {
        if (RfcCallReceive(bench.layerClient, "ECHO_SMALL", values, values, nullptr, nullptr) !=
            0) {
            return -1;
        }
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
}

// Closes the floor and the layer's client and waits for every server thread.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_client_SmallCallFloor_stop(JNIEnv *, jclass) {
    if (bench.layerClient != 0) RfcClose(bench.layerClient);
    if (bench.floorClient >= 0) ::shutdown(bench.floorClient, SHUT_RDWR);
    if (bench.floorResponder.joinable()) bench.floorResponder.join();
    if (bench.floorClient >= 0) ::close(bench.floorClient);
    if (bench.server) bench.server->join();
}

}  // extern "C"
