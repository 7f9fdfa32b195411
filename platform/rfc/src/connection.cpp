#include "connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "rfc32_internal.h"
#include "trace.h"

namespace rfc32 {
namespace {

// Never destroyed: server threads may still use connections while the process exits.
std::mutex &registryMutex = *new std::mutex;
std::unordered_map<RfcHandle, ConnectionPtr> &registry =
    *new std::unordered_map<RfcHandle, ConnectionPtr>;
RfcHandle lastHandle = 0;

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;
constexpr std::size_t kKeptBuffer =
    std::size_t{64} * 1024;  // what a connection keeps between calls

std::string text(std::string_view view) { return std::string(view); }

using Clock = std::chrono::steady_clock;

// The feature words this side tells in its hellos; tests tell fewer to play an older peer.
std::mutex &featuresMutex = *new std::mutex;
std::string &features =
    *new std::string(std::string(kFeatureInterfaces) + " " + std::string(kFeatureUnits));

std::string ownFeatures() {
    std::lock_guard lock(featuresMutex);
    return features;
}

// A point in time to wait until, or none: wait without end.
struct Deadline {
    std::optional<Clock::time_point> at;

    static Deadline in(int seconds) {
        return seconds < 0 ? Deadline{} : Deadline{Clock::now() + std::chrono::seconds(seconds)};
    }
    int pollMillis() const {
        if (!at) return -1;
        // Rounded up, so that a wait never ends before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now());
        return static_cast<int>(
            std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT32_MAX));
    }
};

enum class Transfer { Done, Late, End, Failed };

// Waits for `events` on the socket until the deadline: Done when ready, Late when not in time.
Transfer awaitSocket(int fd, short events, const Deadline &deadline, int &error) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, deadline.pollMillis());
        if (ready > 0) return Transfer::Done;
        if (ready == 0) return Transfer::Late;
        if (errno != EINTR) {
            error = errno;
            return Transfer::Failed;
        }
    }
}

// Receives at least one byte (at most `size`), waiting for it until the deadline.
Transfer receiveSome(int fd, std::uint8_t *data, std::size_t size, const Deadline &deadline,
                     std::size_t &got, int &error) {
    for (;;) {
        const ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Transfer::Done;
        }
        if (n == 0) return Transfer::End;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return Transfer::Failed;
        }
        const Transfer ready = awaitSocket(fd, POLLIN, deadline, error);
        if (ready != Transfer::Done) return ready;
    }
}

std::size_t buffered(const Connection &c) { return c.input.size() - c.inputStart; }

// The connection's loss for a receive that did not end well: an end between frames is an
// orderly close, inside a frame a broken line; a frame not finished in time is broken too.
int receiveLoss(Connection &c, Transfer result, int error, bool insideFrame) {
    switch (result) {
    case Transfer::Late:
        return lose(c, kBroken, "RFC_TIMEOUT",
                    "the partner did not send the rest of a frame within " +
                        std::to_string(c.frameWait) + " seconds");
    case Transfer::End:
        return insideFrame
                   ? lose(c, kBroken, "RFC_COMMUNICATION", "the connection broke inside a frame")
                   : lose(c, kClosed, "RFC_CLOSED", "the partner closed the connection");
    default: return lose(c, kBroken, "RFC_COMMUNICATION", std::strerror(error));
    }
}

// Reads what the socket has (at least one byte, waiting until the deadline) after the unread
// input. 0 on data; 7 when nothing came in time between frames; else the code of the loss.
int fill(Connection &c, const Deadline &deadline, bool insideFrame) {
    if (c.inputStart > 0 && c.inputStart == c.input.size()) {
        c.input.clear();
        c.inputStart = 0;
    }
    const std::size_t used = c.input.size();
    c.input.resize(used + kReadChunk);
    std::size_t got = 0;
    int error = 0;
    const Transfer result =
        receiveSome(c.fd, c.input.data() + used, kReadChunk, deadline, got, error);
    c.input.resize(used + got);
    if (result == Transfer::Done) return kOk;
    if (result == Transfer::Late && !insideFrame) return kNothingYet;
    return receiveLoss(c, result, error, insideFrame || buffered(c) > 0);
}

// Replaces a buffer above the kept size by a modest one; `keep` bytes at its front stay.
void shrink(wire::Buffer &buffer, std::size_t keep) {
    if (buffer.capacity() <= kKeptBuffer || keep > kKeptBuffer) return;
    wire::Buffer modest;
    modest.reserve(kKeptBuffer);
    modest.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(keep));
    buffer.swap(modest);
}

}  // namespace

// Decodes the header of the buffered frame; a refused one loses the connection. A frame of a
// type this side does not know (one a newer partner sends) is answered with an Abort that
// says so, so that the partner fails with a clear reason instead of a bare close.
bool takeHeader(Connection &c, std::uint32_t maxPayload, wire::Header &header) {
    const std::uint8_t *bytes = c.input.data() + c.inputStart;
    std::string error;
    if (wire::decodeHeader(bytes, maxPayload, header, error)) return true;
    if (bytes[0] == wire::kVersion && !wire::knownFrameType(bytes[1])) {
        sendAbort(c,
                  "frame type " + std::to_string(bytes[1]) + " is not supported by this partner");
    }
    protocolError(c, error);
    return false;
}

int fail(int code, int group, std::string_view key, std::string_view message) {
    rfc32SetLastError(group, text(key).c_str(), text(message).c_str());
    return code;
}

Connection::~Connection() {
    if (fd >= 0) ::close(fd);
    wipe(attributes.secret);
}

void wipe(std::string &text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

void wipe(wire::Buffer &bytes) { explicit_bzero(bytes.data(), bytes.size()); }

RfcHandle registerConnection(ConnectionPtr connection) {
    std::lock_guard lock(registryMutex);
    const RfcHandle handle = ++lastHandle;
    connection->handle = handle;
    registry.emplace(handle, std::move(connection));
    return handle;
}

ConnectionPtr findConnection(RfcHandle handle) {
    std::lock_guard lock(registryMutex);
    const auto found = registry.find(handle);
    return found == registry.end() ? nullptr : found->second;
}

void unregisterConnection(RfcHandle handle) {
    ConnectionPtr gone;
    std::lock_guard lock(registryMutex);
    const auto found = registry.find(handle);
    if (found == registry.end()) return;
    gone = std::move(found->second);
    registry.erase(found);
    // Wakes a thread still blocked on the socket; the descriptor closes with the last owner.
    if (gone->fd >= 0) ::shutdown(gone->fd, SHUT_RDWR);
}

void releaseLargeBuffers(Connection &c) {
    // The call's frames are done with; unread input (a request sent ahead) stays.
    for (wire::Buffer *done : {&c.output, &c.payload, &c.request}) shrink(*done, 0);
    if (c.inputStart > 0 && buffered(c) <= kKeptBuffer) {
        c.input.erase(c.input.begin(), c.input.begin() + static_cast<std::ptrdiff_t>(c.inputStart));
        c.inputStart = 0;
        shrink(c.input, c.input.size());
    }
}

int invalidHandle(RfcHandle handle) {
    char message[80];
    std::snprintf(message, sizeof message, "handle %u names no open connection", handle);
    return fail(kFailure, kGroupUsage, "RFC_INVALID_HANDLE", message);
}

int lose(Connection &c, int code, std::string_view key, std::string_view message) {
    unregisterConnection(c.handle);
    c.callOutstanding = false;
    return fail(code, kGroupCommunication, key, message);
}

void sendAbort(Connection &c, std::string_view reason) {
    wire::Writer out(c.output);
    out.begin(wire::FrameType::Abort);
    out.text(reason.substr(0, wire::kMaxMessage));
    out.finish(c.maxPayload);
    ::send(c.fd, c.output.data(), c.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

int protocolError(Connection &c, std::string_view reason) {
    return lose(c, kBroken, "RFC_PROTOCOL_ERROR", reason);
}

void traceFrame(const Connection &c, const char *direction, wire::FrameType type,
                std::size_t length) {
    if (c.traceLevel <= 0) return;
    char line[128];
    std::snprintf(line, sizeof line, "rfc32 trace: handle %u %s %s, %zu bytes", c.handle, direction,
                  wire::frameTypeName(type), length);
    writeTraceLine(line);
}

int sendFrame(Connection &c) {
    const auto type = static_cast<wire::FrameType>(c.output[1]);
    traceFrame(c, "sends", type, c.output.size() - wire::kHeaderSize);
    const Deadline deadline = Deadline::in(c.sendWait);
    const std::uint8_t *data = c.output.data();
    std::size_t left = c.output.size();
    while (left > 0) {
        const ssize_t sent = ::send(c.fd, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            data += sent;
            left -= static_cast<std::size_t>(sent);
            continue;
        }
        int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // A partner that does not read holds this side no longer than the send deadline.
            const Transfer ready = awaitSocket(c.fd, POLLOUT, deadline, error);
            if (ready == Transfer::Done) continue;
            if (ready == Transfer::Late) {
                return lose(c, kBroken, "RFC_TIMEOUT",
                            "the partner did not take a frame within " +
                                std::to_string(c.sendWait) + " seconds");
            }
        }
        return error == EPIPE || error == ECONNRESET
                   ? lose(c, kClosed, "RFC_CLOSED", "the partner closed the connection")
                   : lose(c, kBroken, "RFC_COMMUNICATION", std::strerror(error));
    }
    return kOk;
}

int waitReadable(Connection &c, int seconds) {
    if (buffered(c) > 0) return kOk;
    // Readable may mean the partner went away: find out now rather than in the next call.
    return fill(c, Deadline::in(seconds), false);
}

int receiveFrame(Connection &c, wire::Header &header, int seconds) {
    if (buffered(c) == 0) {
        const int code = fill(c, Deadline::in(seconds), false);
        if (code != kOk) return code;
    }
    // Only the start of a frame may keep the caller waiting for the given time; once a frame
    // has begun, the rest has the frame deadline.
    const Deadline deadline = Deadline::in(c.frameWait);
    while (buffered(c) < wire::kHeaderSize) {
        const int code = fill(c, deadline, true);
        if (code != kOk) return code;
    }
    if (!takeHeader(c, c.maxPayload, header)) return kBroken;
    c.inputStart += wire::kHeaderSize;
    c.payload.resize(header.length);
    // What is buffered already is copied; the rest is received straight into the payload.
    std::size_t have = std::min<std::size_t>(buffered(c), header.length);
    if (have > 0) std::memcpy(c.payload.data(), c.input.data() + c.inputStart, have);
    c.inputStart += have;
    while (have < header.length) {
        std::size_t got = 0;
        int failure = 0;
        const Transfer result = receiveSome(c.fd, c.payload.data() + have, header.length - have,
                                            deadline, got, failure);
        if (result != Transfer::Done) return receiveLoss(c, result, failure, true);
        have += got;
    }
    traceFrame(c, "receives", header.type, header.length);
    return kOk;
}

int receiveArrivedFrame(Connection &c, wire::Header &header, std::uint32_t maxPayload) {
    // Reads no further than the frame the caller waits for, so a flood costs one buffer.
    while (buffered(c) < wire::kHeaderSize + maxPayload) {
        const int code = fill(c, Deadline::in(0), false);
        if (code == kNothingYet) break;
        if (code != kOk) return code;
    }
    if (buffered(c) < wire::kHeaderSize) return kNothingYet;
    if (!takeHeader(c, maxPayload, header)) return kBroken;
    if (buffered(c) < wire::kHeaderSize + header.length) return kNothingYet;
    return receiveFrame(c, header, 0);
}

void writeHello(Connection &c, wire::FrameType type) {
    wire::Writer out(c.output);
    out.begin(type);
    const Attributes &a = c.attributes;
    // Only a client tells a secret.
    const std::string_view secret = c.server ? std::string_view() : std::string_view(a.secret);
    const std::string features = ownFeatures();
    const std::string_view texts[] = {a.destination, a.user, a.client, a.language, a.codePage,
                                      a.program,     a.host, secret,   features};
    out.u8(static_cast<std::uint8_t>(std::size(texts)));
    for (std::string_view text : texts) out.text(text.substr(0, wire::kMaxName));
    out.finish(wire::kMaxHelloPayload);  // its texts bound it below that
}

bool readHello(Connection &c, std::string &error) {
    std::vector<std::string_view> texts;
    if (!wire::decodeHello(c.payload.data(), c.payload.size(), texts, error)) return false;
    texts.resize(9);
    Attributes &a = c.attributes;
    if (c.server) {
        // The client tells who calls; the server keeps its own program and code page.
        a.destination = text(texts[0]);
        a.user = text(texts[1]);
        a.client = text(texts[2]);
        a.language = text(texts[3]);
        a.secret = text(texts[7]);
    }
    a.partnerCodePage = text(texts[4]);
    a.partnerProgram = text(texts[5]);
    a.partnerHost = text(texts[6]);
    a.partnerFeatures = text(texts[8]);
    if (c.server) {
        // Last, since the texts are views into the frame, which may also lie in the consumed
        // part of the input buffer.
        wipe(c.payload);
        explicit_bzero(c.input.data(), c.inputStart);
    }
    return true;
}

bool peerSpeaks(const Connection &c, std::string_view feature) {
    std::string_view words = c.attributes.partnerFeatures;
    while (!words.empty()) {
        const std::size_t blank = std::min(words.find(' '), words.size());
        if (words.substr(0, blank) == feature) return true;
        words.remove_prefix(std::min(blank + 1, words.size()));
    }
    return false;
}

std::string_view entryName(const char *name, unsigned nameLength) {
    std::size_t length = ::strnlen(name, wire::kMaxName + 1);
    if (nameLength > 0 && nameLength < length) length = nameLength;
    while (length > 0 && name[length - 1] == ' ') --length;
    return {name, length};
}

bool writeParameters(wire::Writer &out, const RfcParameterEntry *entries, std::string &error) {
    const std::size_t count = out.placeholder();
    std::uint32_t written = 0;
    for (const RfcParameterEntry *e = entries; e && e->name; ++e, ++written) {
        const std::string_view name = entryName(e->name, e->nameLength);
        if (name.empty() || name.size() > wire::kMaxName) {
            error = "a parameter name is empty or longer than 64 characters";
            return false;
        }
        const std::uint32_t length = e->value ? e->length : 0;
        out.name(name);
        out.u32(e->type);
        out.u32(length);
        out.bytes(e->value, length);
    }
    out.patch(count, written);
    return true;
}

std::size_t parametersSize(const RfcParameterEntry *entries) {
    std::size_t size = 4;
    for (const RfcParameterEntry *e = entries; e && e->name; ++e) {
        size += 1 + entryName(e->name, e->nameLength).size() + 8 + (e->value ? e->length : 0);
    }
    return size;
}

void readParameters(const std::vector<wire::Parameter> &received, RfcParameterEntry *entries) {
    for (RfcParameterEntry *e = entries; e && e->name; ++e) {
        if (!e->value || e->length == 0) continue;
        const std::string_view name = entryName(e->name, e->nameLength);
        for (const wire::Parameter &p : received) {
            if (p.name != name) continue;
            const std::size_t take = std::min<std::size_t>(p.value.size(), e->length);
            auto *value = static_cast<char *>(e->value);
            std::memcpy(value, p.value.data(), take);
            const bool character = e->type == RFCTYPE_CHAR || e->type == RFCTYPE_DATE ||
                                   e->type == RFCTYPE_TIME || e->type == RFCTYPE_NUM;
            std::memset(value + take, character ? ' ' : 0, e->length - take);
            break;
        }
    }
}

}  // namespace rfc32

extern "C" void rfc32SetFeatures(const char *words) {
    std::lock_guard lock(rfc32::featuresMutex);
    rfc32::features = words ? std::string(words).substr(0, rfc32::wire::kMaxName) : "";
}
