#include "connection.h"

#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "rfc32_internal.h"
#include "table_rows.h"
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
// The blocks the connection's own tables for rows received apart keep between calls, in all.
constexpr std::size_t kKeptApartRows = std::size_t{4} << 20;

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
    int seconds = -1;  // the whole wait, from its start

    static Deadline in(int seconds) {
        return seconds < 0 ? Deadline{}
                           : Deadline{Clock::now() + std::chrono::seconds(seconds), seconds};
    }
    int pollMillis() const {
        if (!at) return -1;
        // Rounded up, so that a wait never ends before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now());
        return static_cast<int>(
            std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT32_MAX));
    }
    // Whether a wait of the whole span from now ends by the deadline, within the millisecond a
    // poll rounds to: a wait without end, or one that has only begun.
    bool whole() const {
        return !at || (seconds > 0 && pollMillis() >= std::int64_t{seconds} * 1000);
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

// Gives the socket's blocking receives the timeout of `seconds` (0: none) unless they have it;
// false when the socket refuses it.
bool receiveTimeout(Connection &c, int seconds) {
    if (c.receiveTimeout == seconds) return true;
    const timeval limit{seconds, 0};
    if (::setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return false;
    c.receiveTimeout = seconds;
    return true;
}

// Receives at least one byte into the pieces (at most all they hold), waiting for it until the
// deadline.
Transfer receiveSome(Connection &c, iovec *pieces, std::size_t count, const Deadline &deadline,
                     std::size_t &got, int &error) {
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = std::min<std::size_t>(count, IOV_MAX);
    // At the start of a wait the receive itself waits, under the socket's timeout of the whole
    // wait: one system call for a frame that has not arrived yet, not a receive, a poll and a
    // receive again. Once that timeout ran out or a signal came, the deadline decides.
    bool blocking = deadline.whole() && receiveTimeout(c, std::max(deadline.seconds, 0));
    for (;;) {
        // One piece (every small frame) goes through recv, which spares the kernel reading a
        // message header and a vector from this side and writing the header back.
        const int flags = blocking ? 0 : MSG_DONTWAIT;
        const ssize_t n = count == 1 ? ::recv(c.fd, pieces[0].iov_base, pieces[0].iov_len, flags)
                                     : ::recvmsg(c.fd, &message, flags);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return Transfer::Done;
        }
        if (n == 0) return Transfer::End;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return Transfer::Failed;
        }
        if (errno == EINTR || blocking) {
            blocking = false;
            continue;
        }
        const Transfer ready = awaitSocket(c.fd, POLLIN, deadline, error);
        if (ready != Transfer::Done) return ready;
    }
}

std::size_t buffered(const Connection &c) { return c.input.size() - c.inputStart; }

// The payload length a frame header tells.
std::uint32_t payloadLength(const std::uint8_t *header) {
    return static_cast<std::uint32_t>(header[4]) | header[5] << 8 | header[6] << 16 |
           static_cast<std::uint32_t>(header[7]) << 24;
}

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
    iovec piece{c.input.data() + used, kReadChunk};
    const Transfer result = receiveSome(c, &piece, 1, deadline, got, error);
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

// A frame's payload from the connection: what has arrived already, then the socket, until the
// frame deadline. Large payload pieces and rows are received straight where they go.
class SocketSource : public wire::PayloadSource {
public:
    SocketSource(Connection &c, const Deadline &deadline, const RowsDestination &rows)
        : c_(c), deadline_(deadline), rows_(rows) {}

    // The connection's code once a take failed.
    int code() const { return code_; }

    bool take(wire::Buffer &payload, std::size_t size) override {
        const std::size_t start = payload.size();
        payload.resize(start + size);
        return receive(payload.data() + start, size);
    }

    bool takeRows(std::size_t index, std::string_view name, std::uint32_t rowLength,
                  std::uint32_t rowCount) override {
        RfcItab *table = rows_(index, name, rowLength);
        if (!table) return noMemory(name);
        c_.rowsApartIn.push_back(table);
        beginRows(table, rowCount);
        const std::size_t total = std::size_t{rowLength} * rowCount;
        for (std::size_t offset = 0; offset < total;) {
            iovec room[64];
            const std::size_t pieces = rowRoom(table, rowCount, offset, room, std::size(room));
            if (pieces == 0) return noMemory(name);
            std::size_t got = 0;
            if (buffered(c_) > 0) {
                // Whatever came with the bytes before the rows fills the first piece.
                got = std::min(buffered(c_), room[0].iov_len);
                std::memcpy(room[0].iov_base, c_.input.data() + c_.inputStart, got);
                c_.inputStart += got;
            } else {
                int error = 0;
                const Transfer result = receiveSome(c_, room, pieces, deadline_, got, error);
                if (result != Transfer::Done) return lost(result, error);
            }
            offset += got;
        }
        if (!endRows(table, rowCount)) return noMemory(name);
        return true;
    }

private:
    bool receive(std::uint8_t *data, std::size_t size) {
        while (size > 0) {
            std::size_t got = 0;
            if (buffered(c_) == 0 && size < kReadChunk) {
                // Small pieces go through the input buffer, a read ahead for the next ones.
                code_ = fill(c_, deadline_, true);
                if (code_ != kOk) return false;
            }
            if (buffered(c_) > 0) {
                got = std::min(buffered(c_), size);
                std::memcpy(data, c_.input.data() + c_.inputStart, got);
                c_.inputStart += got;
            } else {
                int error = 0;
                iovec piece{data, size};
                const Transfer result = receiveSome(c_, &piece, 1, deadline_, got, error);
                if (result != Transfer::Done) return lost(result, error);
            }
            data += got;
            size -= got;
        }
        return true;
    }
    bool lost(Transfer result, int error) {
        code_ = receiveLoss(c_, result, error, true);
        return false;
    }
    bool noMemory(std::string_view table) {
        code_ = lose(c_, kBroken, "RFC_NO_MEMORY",
                     "no memory for the rows of table " + std::string(table));
        return false;
    }

    Connection &c_;
    const Deadline &deadline_;
    const RowsDestination &rows_;
    int code_ = kOk;
};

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
    connection->registered.store(true, std::memory_order_release);
    registry.emplace(handle, std::move(connection));
    return handle;
}

namespace {
// The connection whose request this thread dispatches, while it does.
thread_local const ConnectionPtr *serving = nullptr;
}  // namespace

Serving::Serving(const ConnectionPtr &connection) : outer_(serving) { serving = &connection; }

Serving::~Serving() { serving = outer_; }

ConnectionPtr findConnection(RfcHandle handle) {
    if (serving && (*serving)->handle == handle &&
        (*serving)->registered.load(std::memory_order_acquire)) {
        return *serving;
    }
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
    gone->registered.store(false, std::memory_order_release);
    // Wakes a thread still blocked on the socket; the descriptor closes with the last owner.
    if (gone->fd >= 0) ::shutdown(gone->fd, SHUT_RDWR);
}

void releaseLargeBuffers(Connection &c) {
    // The call's frames are done with; unread input (a request sent ahead) stays.
    for (wire::Buffer *done : {&c.output.bytes, &c.payload, &c.request}) shrink(*done, 0);
    std::size_t kept = 0;
    for (OwnedTable &table : c.apartTables) {
        if (!table) continue;
        kept += blockBytes(table.get());
        if (kept > kKeptApartRows) releaseRows(table.get());
    }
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
    ::send(c.fd, c.output.bytes.data(), c.output.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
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

int sendFrame(Connection &c) { return sendFrames(c, &c.output, 1); }

int sendFrames(Connection &c, wire::OutFrame *frames, std::size_t count) {
    // The frames' own bytes with the spliced ones between them, in order, for one gathering
    // write after another.
    std::vector<iovec> &pieces = c.sendPieces;
    pieces.clear();
    for (wire::OutFrame *frame = frames; frame != frames + count; ++frame) {
        const wire::Buffer &bytes = frame->bytes;
        traceFrame(c, "sends", static_cast<wire::FrameType>(bytes[1]), payloadLength(bytes.data()));
        std::size_t from = 0;
        for (const wire::Spliced &s : frame->spliced) {
            if (s.at > from)
                pieces.push_back({const_cast<std::uint8_t *>(bytes.data()) + from, s.at - from});
            pieces.push_back({const_cast<std::uint8_t *>(s.data), s.size});
            from = s.at;
        }
        if (bytes.size() > from) {
            pieces.push_back(
                {const_cast<std::uint8_t *>(bytes.data()) + from, bytes.size() - from});
        }
        // Spliced bytes hold for this send only: the tables they lie in may change once it is
        // done.
        frame->spliced.clear();
    }
    // Counted from the first send that would wait: frames the socket takes at once, as small
    // ones, need no clock.
    std::optional<Deadline> deadline;
    std::size_t next = 0;
    while (next < pieces.size()) {
        msghdr message{};
        message.msg_iov = pieces.data() + next;
        message.msg_iovlen = std::min<std::size_t>(pieces.size() - next, IOV_MAX);
        // One piece left (every small frame) goes through send, as receiveSome's through recv.
        constexpr int flags = MSG_NOSIGNAL | MSG_DONTWAIT;
        const ssize_t sent = message.msg_iovlen == 1 ? ::send(c.fd, message.msg_iov[0].iov_base,
                                                              message.msg_iov[0].iov_len, flags)
                                                     : ::sendmsg(c.fd, &message, flags);
        if (sent >= 0) {
            // Past the pieces sent whole, into the one sent in part.
            auto left = static_cast<std::size_t>(sent);
            while (next < pieces.size() && left >= pieces[next].iov_len)
                left -= pieces[next++].iov_len;
            if (left > 0) {
                pieces[next].iov_base = static_cast<std::uint8_t *>(pieces[next].iov_base) + left;
                pieces[next].iov_len -= left;
            }
            continue;
        }
        int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // A partner that does not read holds this side no longer than the send deadline.
            if (!deadline) deadline = Deadline::in(c.sendWait);
            const Transfer ready = awaitSocket(c.fd, POLLOUT, *deadline, error);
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

bool frameArrived(Connection &c) {
    const auto whole = [&] {
        return buffered(c) >= wire::kHeaderSize &&
               buffered(c) - wire::kHeaderSize >= payloadLength(c.input.data() + c.inputStart);
    };
    if (whole()) return true;
    fill(c, Deadline::in(0), false);
    return whole();
}

int waitReadable(Connection &c, int seconds) {
    if (buffered(c) > 0) return kOk;
    // Readable may mean the partner went away: find out now rather than in the next call.
    return fill(c, Deadline::in(seconds), false);
}

int receiveFrame(Connection &c, wire::Header &header, int seconds, const RowsDestination *rows) {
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
    c.rowsApart.reset();
    c.rowsApartIn.clear();
    static const RowsDestination noDestination;
    SocketSource source(c, deadline, rows ? *rows : noDestination);
    wire::RowsApart apart;
    // A frame that has arrived whole and is shorter than the smallest table whose rows travel
    // apart has none: it is taken in one piece rather than one for each of its parts, and
    // refused by its decoder. One still arriving is walked as it comes, so that what does not
    // fit is refused before the rest is waited for.
    if (rows && (header.type == wire::FrameType::Call || header.type == wire::FrameType::Reply) &&
        (apart.holds(header.length) || buffered(c) < header.length)) {
        std::string error;
        if (!wire::receiveRowsApart(header.type, header.length, source, c.payload, apart, error)) {
            return error.empty() ? source.code() : protocolError(c, error);
        }
        c.rowsApart = apart;
    } else {
        c.payload.clear();
        if (!source.take(c.payload, header.length)) return source.code();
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
        wire::Cursor put(out.reserve(1 + name.size() + 4 + 4 + length));
        put.name(name);
        put.u32(e->type);
        put.u32(length);
        put.bytes(e->value, length);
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
