// Server side: accepting connections, installed functions and transaction control, waiting
// for and dispatching requests, and what a function does with its request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "connection.h"
#include "endpoint.h"
#include "rfc32.h"

using namespace rfc32;

namespace {

constexpr char kGlobalServer[] = RFC_GLOBAL_SERVER_NAME;
constexpr int kHelloWait = 30;  // seconds an accepted connection has to introduce itself
constexpr std::size_t kMaxFunctionName = 30;

// Settings for one RfcAccept call, filled from its argument vector; each field keeps its default
// unless a matching argument overrides it.
struct AcceptSettings {
    std::string host = "127.0.0.1";
    std::string port = "0";
    std::string portFile;
    std::string program = "rfcserver";
    // Seconds to wait for a client; -1 makes the poll below wait without a limit, and 0 gives a
    // single poll that returns at once.
    int acceptWait = -1;
    std::uint32_t maxPayload = wire::kDefaultMaxPayload;
};

// A listening socket, shared by every RfcAccept with the same host, port and port file, so
// that several server threads accept on one port (port 0 included). Kept for the process.
struct Listener {
    // Listening socket, non-blocking, bound once and then shared by every accepting thread.
    int fd;
    // "host:port" with the port actually bound, used in error messages.
    std::string text;
};

struct ServerState {
    std::mutex mutex;
    std::map<std::string, Listener> listeners;
    // Functions installed by name; a null entry means the global server function serves that name.
    // std::less<> lets string_view names be looked up without building a string.
    std::map<std::string, RfcServerFunction, std::less<>> functions;
    // Transaction callbacks, read under the mutex; any of them may be null, and a null one is
    // simply not called.
    RfcTransactionCallback check = nullptr, commit = nullptr, rollback = nullptr;
    RfcTransactionConfirm confirm = nullptr;
    // Transaction IDs being executed or executed and not yet confirmed: at most once each.
    std::set<std::string, std::less<>> transactions;
};

// Never destroyed: server threads may still dispatch while the process exits.
ServerState &state() {
    static ServerState *instance = new ServerState;
    return *instance;
}

// Reads arguments after argv[0], each one a dash, a letter and a value joined together. For
// example, "-p3300" sets the port to "3300", and "-p" alone sets it to an empty string. The
// program name is taken from argv[0] unless -n overrides it.
bool parseAcceptArguments(char **argv, AcceptSettings &s, std::string &error) {
    if (!argv || !argv[0]) {
        error = "no argument vector";
        return false;
    }
    s.program = std::string(argv[0]).substr(0, wire::kMaxName);
    for (char **arg = argv + 1; *arg; ++arg) {
        const std::string item = *arg;
        // Anything shorter than two characters, or not starting with a dash, stops parsing;
        // settings filled so far are not used because RfcAccept then fails.
        if (item.size() < 2 || item[0] != '-') {
            error = "accept argument is not of the form -<letter><value>: " + item.substr(0, 64);
            return false;
        }
        const std::string value = item.substr(2);
        unsigned long number = 0;
        switch (item[1]) {
        case 'h': s.host = value; break;
        case 'p': s.port = value; break;
        case 'f': s.portFile = value; break;
        case 'n': s.program = value.substr(0, wire::kMaxName); break;
        case 't':
        case 'm':
            // -t is capped at 86400 seconds, one day; "-t90000" is refused. -m has no cap here but
            // is clamped to UINT32_MAX below.
            if (!parseNumber(value, number) || (item[1] == 't' && number > 86400)) {
                error = "accept argument " + item.substr(0, 2) + " needs a number";
                return false;
            }
            if (item[1] == 't') s.acceptWait = static_cast<int>(number);
            else s.maxPayload = static_cast<std::uint32_t>(std::min<unsigned long>(number, UINT32_MAX));
            break;
        default:
            error = "unknown accept argument " + item.substr(0, 2);
            return false;
        }
    }
    return true;
}

// Writes the bound port to the port file through a temporary name, so that a reader never
// sees half a number.
bool publishPort(const std::string &path, unsigned port, std::string &error) {
    // rename() replaces the final path in one step, so a reader sees either the old content or the
    // whole new number.
    const std::string temporary = path + ".tmp";
    FILE *file = std::fopen(temporary.c_str(), "w");
    if (!file) {
        error = "cannot write the port file: " + std::string(std::strerror(errno));
        return false;
    }
    std::fprintf(file, "%u\n", port);
    const bool written = std::fclose(file) == 0 && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) error = "cannot write the port file: " + std::string(std::strerror(errno));
    return written;
}

// The listener for these settings, made on first use.
bool listener(const AcceptSettings &s, Listener &found, std::string &error) {
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    // Settings that differ only in program name, wait or maxPayload share a listener, because only
    // host, port and port file make the key.
    const std::string key = s.host + "\n" + s.port + "\n" + s.portFile;
    // The mutex is held through bind, so two threads asking for the same new key cannot both
    // create a socket.
    if (auto known = server.listeners.find(key); known != server.listeners.end()) {
        found = known->second;
        return true;
    }
    Endpoint endpoint;
    // The name suggests only loopback addresses are accepted; what counts as a failure is decided
    // by resolveLoopback.
    if (!resolveLoopback(s.host, s.port, endpoint, error)) return false;
    // SOCK_NONBLOCK keeps accept4 from blocking when another thread takes the connection first.
    const int fd = ::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr *>(&endpoint.address), endpoint.length) != 0 ||
        ::listen(fd, 64) != 0) {
        error = "cannot listen on " + endpoint.text + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    const unsigned port = ntohs(bound.ss_family == AF_INET
                                    ? reinterpret_cast<sockaddr_in *>(&bound)->sin_port
                                    : reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port);
    if (!s.portFile.empty() && !publishPort(s.portFile, port, error)) {
        ::close(fd);
        return false;
    }
    // The key keeps the requested port, such as "0", so later calls with the same arguments reuse
    // this socket and port instead of binding a new one.
    found = {fd, s.host + ":" + std::to_string(port)};
    server.listeners.emplace(key, found);
    return true;
}

// Resolves a handle to a connection and requires the server side; a client handle or an unknown
// handle records an error and yields null.
ConnectionPtr serverConnection(RfcHandle h) {
    ConnectionPtr c = findConnection(h);
    if (!c) {
        invalidHandle(h);
        return nullptr;
    }
    if (!c->server) {
        fail(kFailure, kGroupUsage, "RFC_WRONG_SIDE", "the handle is a client connection");
        return nullptr;
    }
    return c;
}

// The server connection of a request being dispatched, else null with the error.
ConnectionPtr requestConnection(RfcHandle h) {
    ConnectionPtr c = serverConnection(h);
    if (c && !c->dispatching) {
        fail(kFailure, kGroupUsage, "RFC_NO_REQUEST", "no request is being dispatched");
        return nullptr;
    }
    return c;
}

// Starts the reply's body afresh: no parameters, no tables, unless the caller writes them.
void resetReply(Connection &c) {
    // begin() starts a new frame in the output buffer, discarding whatever body was written
    // before.
    wire::Writer out(c.output);
    out.begin(wire::FrameType::Reply);
}

// A reply body with zero parameters and zero tables, the two u32 counts in that order.
void emptyBody(Connection &c) {
    resetReply(c);
    wire::Writer out(c.output);
    out.u32(0);
    out.u32(0);
}

// Appends the status, key and message after the body already written, then seals the frame. If the
// frame exceeds maxPayload, the reply is rebuilt as a failure with an empty body and sent in that
// form.
int sendReply(Connection &c) {
    wire::Writer out(c.output);
    out.u8(static_cast<std::uint8_t>(c.replyStatus));
    out.text(std::string_view(c.replyKey).substr(0, wire::kMaxKey));
    out.text(std::string_view(c.replyMessage).substr(0, wire::kMaxMessage));
    if (!out.finish(c.maxPayload)) {
        c.replyStatus = wire::ReplyStatus::Failure;
        c.replyKey = "RFC_FRAME_TOO_LONG";
        c.replyMessage = "the reply is longer than the server's maximum frame";
        emptyBody(c);
        return sendReply(c);
    }
    return sendFrame(c);
}

// Only sets the reply state; sendReply writes it out after the function returns.
void replyFailure(Connection &c, const char *key, const std::string &message) {
    emptyBody(c);
    c.replyStatus = wire::ReplyStatus::Failure;
    c.replyKey = key;
    c.replyMessage = message;
}

// An unknown name gives null, which serveCall answers as FUNCTION_NOT_FOUND.
RfcServerFunction functionFor(std::string_view name) {
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    const auto found = server.functions.find(name);
    if (found == server.functions.end()) return nullptr;
    if (found->second) return found->second;
    // Installed without a function of its own: the global server function serves it.
    const auto global = server.functions.find(std::string_view(kGlobalServer));
    return global == server.functions.end() ? nullptr : global->second;
}

// Claims a transaction ID for execution; false when it runs or ran already.
bool claimTransaction(const std::string &tid) {
    // The ID is inserted before the check callback runs, and the lock is released first, so check
    // may take time, or call back into the server, without holding the mutex.
    ServerState &server = state();
    std::unique_lock lock(server.mutex);
    if (server.transactions.count(tid)) return false;
    server.transactions.insert(tid);
    const RfcTransactionCallback check = server.check;
    lock.unlock();
    // A nonzero result from check means the function is not run; serveCall then answers the call
    // as done.
    if (check && check(tid.c_str()) != 0) return false;
    return true;
}

void releaseTransaction(const std::string &tid) {
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    server.transactions.erase(tid);
}

int serveCall(Connection &c) {
    // Swapping moves the received bytes into request without copying them and leaves payload free
    // for the next frame; the call is decoded from request.
    c.request.swap(c.payload);
    std::string error;
    if (!wire::decodeCall(c.request.data(), c.request.size(), c.call, error)) {
        return protocolError(c, error);
    }
    const std::string function(c.call.function);
    const std::string tid(c.call.transactionId);
    // The reply starts as Ok with an empty body, so a function that neither sends data nor raises
    // answers with no parameters and no tables.
    c.replyStatus = wire::ReplyStatus::Ok;
    c.replyKey.clear();
    c.replyMessage.clear();
    emptyBody(c);
    // A transaction ID seen before is answered as done without running the function again.
    const bool execute = tid.empty() || claimTransaction(tid);
    if (execute) {
        const RfcServerFunction serve = functionFor(function);
        if (!serve) {
            replyFailure(c, "FUNCTION_NOT_FOUND", "function module " + function + " is not installed");
        } else {
            // While dispatching is set, the Rfc* request functions accept this handle; outside a
            // dispatch they fail with RFC_NO_REQUEST.
            c.dispatching = true;
            const int result = serve(c.handle);
            c.dispatching = false;
            // A nonzero return is turned into a failure only if the function left the status Ok,
            // so an exception it raised is kept. For example, RfcRaise followed by a return of 1
            // still answers with the exception.
            if (result != kOk && c.replyStatus == wire::ReplyStatus::Ok) {
                replyFailure(c, "RFC_SERVER_FAILURE", "function module " + function +
                                                          " ended with code " + std::to_string(result));
            }
        }
        if (!tid.empty()) {
            ServerState &server = state();
            // Only an Ok reply commits. An exception or a failure rolls back and releases the ID,
            // so the same ID can be sent and run again. A committed ID stays claimed until its
            // confirm arrives.
            const bool committed = c.replyStatus == wire::ReplyStatus::Ok;
            RfcTransactionCallback finish = committed ? server.commit : server.rollback;
            if (finish) finish(tid.c_str());
            if (!committed) releaseTransaction(tid);
        }
    }
    // A transactional call answers without exporting data, whether it ran now or ran before.
    if (!tid.empty() && c.replyStatus == wire::ReplyStatus::Ok) emptyBody(c);
    return sendReply(c);
}

// Handles the partner's confirm of a transaction ID of 1 to kMaxTransactionId characters. It calls
// the confirm callback, forgets the ID and answers with an empty ConfirmReply frame. An ID never
// seen is answered the same way.
int serveConfirm(Connection &c) {
    std::string_view tid;
    std::string error;
    if (!wire::decodeText(c.payload.data(), c.payload.size(), 1, wire::kMaxTransactionId, tid,
                          error)) {
        return protocolError(c, error);
    }
    const std::string text(tid);
    if (RfcTransactionConfirm confirm = state().confirm) confirm(text.c_str());
    releaseTransaction(text);
    wire::Writer out(c.output);
    out.begin(wire::FrameType::ConfirmReply);
    out.finish(c.maxPayload);
    return sendFrame(c);
}

// snprintf cuts the text to size-1 bytes and always terminates it, so a long value cannot overrun
// its fixed field.
void copyText(char *field, std::size_t size, const std::string &text) {
    std::snprintf(field, size, "%s", text.c_str());
}

}  // namespace

extern "C" {

// Waits for a single client on the shared listener and exchanges Hello frames with it. Returns the
// new handle, or 0 with the error recorded.
RfcHandle RfcAccept(char **argv) {
    AcceptSettings settings;
    std::string error;
    Listener listening;
    if (!parseAcceptArguments(argv, settings, error) || !listener(settings, listening, error)) {
        fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", error);
        return 0;
    }
    // The listening socket is shared and non-blocking: every accepting thread waits in poll,
    // and one whose accept4 finds the connection taken by another waits again, so that no
    // thread blocks past its own wait.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(std::max(settings.acceptWait, 0));
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    int fd;
    for (;;) {
        int timeout = -1;
        if (settings.acceptWait >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The time left is computed again on every round, so retries after EINTR or a lost
            // race stay within the one deadline. Once the deadline has passed, the timeout becomes
            // 0.
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd entry{listening.fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready == 0) {
            fail(kNothingYet, kGroupCommunication, "RFC_TIMEOUT",
                 "no client connected to " + listening.text + " in time");
            return 0;
        }
        peerLength = sizeof peer;
        // When poll fails, errno comes from poll, and EINTR goes round the loop again.
        fd = ready < 0 ? -1
                       : ::accept4(listening.fd, reinterpret_cast<sockaddr *>(&peer), &peerLength,
                                   SOCK_CLOEXEC);
        if (fd >= 0) break;
        // EAGAIN means another thread accepted this client first. ECONNABORTED means the client
        // left before accept. Both go back to waiting.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
            fail(kFailure, kGroupCommunication, "RFC_COMMUNICATION", std::strerror(errno));
            return 0;
        }
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto connection = std::make_shared<Connection>(fd, true, settings.maxPayload, 0);
    Attributes &a = connection->attributes;
    a.program = settings.program;
    a.codePage = "1100";
    a.host = hostName();
    char address[64] = "";
    // Only IPv4 peers get an address text; an IPv6 peer leaves partnerAddress empty.
    if (peer.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&peer)->sin_addr, address, sizeof address);
    }
    a.partnerAddress = address;
    wire::Header header;
    // The client must send a Hello frame within kHelloWait seconds. Any other frame, a timeout, or
    // a Hello that cannot be read gives up the connection with RFC_PROTOCOL_ERROR.
    if (receiveFrame(*connection, header, kHelloWait) != kOk ||
        header.type != wire::FrameType::Hello || !readHello(*connection, error)) {
        fail(kFailure, kGroupCommunication, "RFC_PROTOCOL_ERROR",
             "the client on " + listening.text + " did not introduce itself");
        return 0;
    }
    writeHello(*connection, wire::FrameType::HelloReply);
    if (sendFrame(*connection) != kOk) return 0;
    return registerConnection(std::move(connection));
}

int RfcInstallFunction(const char *name, RfcServerFunction function, const char *) {
    // strnlen stops after 31 characters, so an unterminated or overlong name is not read further
    // than that.
    const std::size_t length = name ? ::strnlen(name, kMaxFunctionName + 1) : 0;
    if (length == 0 || length > kMaxFunctionName) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_NAME", "a function name has 1 to 30 characters");
    }
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    // Installing the same name again replaces the earlier function. A null function marks the name
    // as served by the global server function.
    server.functions[std::string(entryName(name, 0))] = function;
    return kOk;
}

int RfcInstallTransactionControl(RfcTransactionCallback check, RfcTransactionCallback commit,
                                 RfcTransactionCallback rollback, RfcTransactionConfirm confirm) {
    // All four callbacks are replaced together, so a null argument removes a callback installed
    // earlier.
    ServerState &server = state();
    std::lock_guard lock(server.mutex);
    server.check = check;
    server.commit = commit;
    server.rollback = rollback;
    server.confirm = confirm;
    return kOk;
}

int RfcWaitForRequest(RfcHandle h, int seconds) {
    const ConnectionPtr c = serverConnection(h);
    if (!c) return kFailure;
    // Returns waitReadable's code unchanged, recording an error only for kNothingYet.
    const int code = waitReadable(*c, seconds);
    if (code == kNothingYet) {
        fail(kNothingYet, kGroupCommunication, "RFC_NO_REQUEST", "no request arrived within the wait");
    }
    return code;
}

int RfcDispatch(RfcHandle h) {
    const ConnectionPtr c = serverConnection(h);
    if (!c) return kFailure;
    wire::Header header;
    // Reads one frame and handles it according to its type. A call runs the installed function and
    // always sends a reply. Close and Abort end the connection through lose.
    const int code = receiveFrame(*c, header, -1);
    if (code != kOk) return code;
    switch (header.type) {
    case wire::FrameType::Call: return serveCall(*c);
    case wire::FrameType::Confirm: return serveConfirm(*c);
    case wire::FrameType::Close:
        return lose(*c, kClosed, "RFC_CLOSED", "the partner closed the connection");
    case wire::FrameType::Abort: {
        std::string_view reason;
        std::string error;
        // The abort reason is optional; a decode failure leaves it empty and the default text is
        // used.
        wire::decodeText(c->payload.data(), c->payload.size(), 0, wire::kMaxMessage, reason, error);
        return lose(*c, kClosed, "RFC_ABORTED", reason.empty() ? "the partner aborted" : reason);
    }
    default: return protocolError(*c, "a request was expected");
    }
}

int RfcGetName(RfcHandle h, char name[32]) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    if (!name) return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", "no room for the name");
    // At most 31 characters plus the terminator, to fit the 32-byte buffer.
    const std::string_view function = c->call.function.substr(0, 31);
    std::memcpy(name, function.data(), function.size());
    name[function.size()] = '\0';
    return kOk;
}

int RfcGetData(RfcHandle h, RfcParameterEntry *importing, RfcTableEntry *tables) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    // Parameters are read without an error check; only tables can fail here.
    readParameters(c->call.parameters, importing);
    std::string error;
    if (!readTables(c->call.tables, tables, error)) {
        return fail(kFailure, kGroupUsage, "RFC_TABLE", error);
    }
    return kOk;
}

int RfcSendData(RfcHandle h, RfcParameterEntry *exporting, RfcTableEntry *tables) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    resetReply(*c);
    wire::Writer out(c->output);
    std::string error;
    // On error the body goes back to empty, so a half-written reply is never sent; the status is
    // left as it was.
    if (!writeParameters(out, exporting, error) || !writeTables(out, tables, error)) {
        emptyBody(*c);
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", error);
    }
    return kOk;
}

int RfcRaiseTables(RfcHandle h, const char *exception, RfcTableEntry *tables) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    const std::size_t length = exception ? ::strnlen(exception, wire::kMaxKey + 1) : 0;
    if (length == 0 || length > wire::kMaxKey) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_NAME", "an exception name has 1 to 32 characters");
    }
    resetReply(*c);
    wire::Writer out(c->output);
    // Zero exporting parameters, then the tables that travel with the exception.
    out.u32(0);
    std::string error;
    if (!writeTables(out, tables, error)) {
        emptyBody(*c);
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", error);
    }
    c->replyStatus = wire::ReplyStatus::Exception;
    // The message is built from the function name, for example "function module Z_TEST raised
    // exception NOT_FOUND".
    c->replyKey.assign(exception, length);
    c->replyMessage = "function module " + std::string(c->call.function) + " raised exception " +
                      c->replyKey;
    return kOk;
}

int RfcRaise(RfcHandle h, const char *exception) {
    return RfcRaiseTables(h, exception, nullptr);
}

int RfcGetAttributes(RfcHandle h, void *attributes) {
    // Any connection is accepted, client or server, and no request needs to be in dispatch.
    const ConnectionPtr c = findConnection(h);
    if (!c) return invalidHandle(h);
    if (!attributes) return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", "no attributes buffer");
    // The whole 554-byte record is copied to the caller, so the buffer must hold that many bytes.
    static_assert(sizeof(RfcAttributes) == 554, "the attributes record has 554 bytes");
    RfcAttributes out{};
    const Attributes &a = c->attributes;
    copyText(out.destination, sizeof out.destination, a.destination);
    copyText(out.ownHost, sizeof out.ownHost, a.host);
    copyText(out.partnerHost, sizeof out.partnerHost, a.partnerHost);
    copyText(out.partnerAddress, sizeof out.partnerAddress, a.partnerAddress);
    copyText(out.client, sizeof out.client, a.client);
    copyText(out.user, sizeof out.user, a.user);
    copyText(out.language, sizeof out.language, a.language);
    copyText(out.ownCodePage, sizeof out.ownCodePage, a.codePage);
    copyText(out.partnerCodePage, sizeof out.partnerCodePage, a.partnerCodePage);
    // "S" for a connection made by RfcAccept, "C" for a client connection.
    copyText(out.role, sizeof out.role, c->server ? "S" : "C");
    copyText(out.program, sizeof out.program, a.program);
    copyText(out.partnerProgram, sizeof out.partnerProgram, a.partnerProgram);
    copyText(out.trace, sizeof out.trace, std::to_string(c->traceLevel));
    copyText(out.protocolVersion, sizeof out.protocolVersion, std::to_string(wire::kVersion));
    std::memcpy(attributes, &out, sizeof out);
    return kOk;
}

}  // extern "C"
