// Client side: RfcOpenEx and the calls a client makes on its connection.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "call_counts.h"
#include "connection.h"
#include "endpoint.h"
#include "interfaces.h"
#include "rfc32.h"
#include "rfc32_tables.h"

using namespace rfc32;

namespace {

// This wait is fixed and does not depend on the connect string's TIMEOUT, which applies only to
// later replies.
constexpr int kOpenWait = 30;  // seconds RfcOpenEx waits for the server's HelloReply

// The defaults hold for keys the connect string leaves out; PORT has no default and
// parseConnectString refuses a string without it; the destructor wipes the password on every
// return path of RfcOpenEx.
struct ConnectSettings {
    std::string host = "127.0.0.1";
    std::string port;
    std::string destination, user, client = "000", language = "E", codePage = "1100";
    std::uint32_t maxPayload = wire::kDefaultMaxPayload;
    // A value of 0 means no TIMEOUT, and receiveAnswer then passes -1 rather than a number of
    // seconds.
    int replyWait = 0;
    int frameWait = kDefaultFrameWait;
    int sendWait = kDefaultSendWait;
    std::string password;
    ~ConnectSettings() { wipe(password); }
};

// The connect string keys that take a number of seconds.
constexpr struct {
    // Each entry ties a key to the member it sets through a pointer to member, so one branch of
    // the parser stores all three.
    const char *key;
    int ConnectSettings::*field;
} kSecondsKeys[] = {
    {"TIMEOUT", &ConnectSettings::replyWait},
    {"READTIMEOUT", &ConnectSettings::frameWait},
    {"SENDTIMEOUT", &ConnectSettings::sendWait},
};

// Parses "KEY=value KEY=value ..."; false with `error` for an unknown key or a bad value.
bool parseConnectString(const char *connect, ConnectSettings &s, std::string &error) {
    // The copy may hold PASSWD, so this copy and every piece cut from it below are under wipe
    // guards.
    std::string rest = connect;
    const WipeOnExit wipeRest{rest};
    std::size_t position = 0;
    while (position < rest.size()) {
        // Items are separated by runs of blanks or tabs, so a value can never contain a blank.
        const std::size_t start = rest.find_first_not_of(" \t", position);
        if (start == std::string::npos) break;
        // At the last item find_first_of gives npos, and min turns it into the string's end.
        const std::size_t end = std::min(rest.find_first_of(" \t", start), rest.size());
        std::string item = rest.substr(start, end - start);
        const WipeOnExit wipeItem{item};
        position = end;
        const std::size_t equals = item.find('=');
        // An item without '=' or one that starts with '=' (an empty key) is refused; at most 64
        // characters of it are echoed in the error.
        if (equals == std::string::npos || equals == 0) {
            error = "connect string item without KEY=value: " + item.substr(0, 64);
            return false;
        }
        const std::string key = item.substr(0, equals);
        // Only the first '=' splits an item, so "PASSWD=a=b" gives the value "a=b".
        std::string value = item.substr(equals + 1);
        const WipeOnExit wipeValue{value};
        if (value.size() > wire::kMaxName) {
            error = "connect string value too long for " + key.substr(0, 32);
            return false;
        }
        // Keys are matched exactly and case-sensitively; a key given twice keeps its later value.
        if (key == "HOST")
            s.host = value;
        else if (key == "PORT")
            s.port = value;
        else if (key == "DEST")
            s.destination = value;
        else if (key == "USER")
            s.user = value;
        else if (key == "CLIENT")
            s.client = value;
        else if (key == "LANG")
            s.language = value;
        else if (key == "CODEPAGE")
            s.codePage = value;
        else if (key == "PASSWD")
            s.password = value;
        else if (const auto seconds = std::find_if(std::begin(kSecondsKeys), std::end(kSecondsKeys),
                                                   [&](const auto &k) { return key == k.key; });
                 key == "MAXFRAME" || seconds != std::end(kSecondsKeys)) {
            // Reached for MAXFRAME or one of kSecondsKeys; in the second case `seconds`, from the
            // condition above, points at the matching entry.
            unsigned long number = 0;
            // Second counts are limited to 86400; MAXFRAME is limited only by parseNumber and is
            // clamped below.
            if (!parseNumber(value, number) || (key != "MAXFRAME" && number > 86400)) {
                error = "connect string value of " + key + " is not a valid number";
                return false;
            }
            // MAXFRAME is clamped to 32 bits, so 5000000000 becomes 4294967295.
            if (key == "MAXFRAME")
                s.maxPayload =
                    static_cast<std::uint32_t>(std::min<unsigned long>(number, UINT32_MAX));
            else
                s.*(seconds->field) = static_cast<int>(number);
        } else {
            error = "unknown connect string key " + key.substr(0, 32);
            return false;
        }
    }
    // PORT is checked only after the loop, because keys may come in any order.
    if (s.port.empty()) {
        error = "the connect string names no PORT";
        return false;
    }
    return true;
}

// Records the error as the thread's last error, copies it into info when one is given, and returns
// 0, which RfcOpenEx hands back as its failing handle.
int openFailure(RfcErrorInfo *info, int group, const char *key, const std::string &message) {
    fail(kFailure, group, key, message);
    if (info) RfcLastErrorEx(info);
    return 0;
}

// The connection if the handle names one that is not server side, else null with the error.
ConnectionPtr clientConnection(RfcHandle h) {
    ConnectionPtr c = findConnection(h);
    if (!c) {
        invalidHandle(h);
        return nullptr;
    }
    // A server-side handle also names a registered connection, so findConnection alone does not
    // keep client calls off it.
    if (c->server) {
        fail(kFailure, kGroupUsage, "RFC_WRONG_SIDE", "the handle is a server connection");
        return nullptr;
    }
    return c;
}

int callOutstanding() {
    return fail(kFailure, kGroupUsage, "RFC_CALL_OUTSTANDING",
                "the reply of the previous call has not been received");
}

// A function name as the wire carries it; empty, with the error recorded, when it is no name.
std::string_view functionName(const char *function) {
    // NULL gives an empty name, so it fails the same length check as an empty string; a name of 31
    // characters fails as well.
    const std::string_view name = function ? entryName(function, 0) : std::string_view();
    if (!name.empty() && name.size() <= 30) return name;
    fail(kFailure, kGroupUsage, "RFC_INVALID_NAME", "a function name has 1 to 30 characters");
    return {};
}

int frameTooLong(const char *what) {
    return fail(kFailure, kGroupUsage, "RFC_FRAME_TOO_LONG",
                std::string(what) + " is longer than the connection's MAXFRAME");
}

// Writes a call's parameters and tables; false with the error recorded for one the wire cannot
// carry.
// The tables' rows are sent from where they lie, in the call that built the frame.
bool writeCallData(wire::Writer &out, RfcParameterEntry *exporting, RfcTableEntry *tables) {
    std::string error;
    // The && stops at the first failure, so tables are not written after bad parameters and
    // `error` names that first failure.
    if (writeParameters(out, exporting, error) &&
        writeTables(out, tables, RowTransfer::InPlace, error)) {
        return true;
    }
    fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", error);
    return false;
}

// Builds a call's frame; false with the error recorded for one that cannot be sent.
bool writeCall(const Connection &c, wire::OutFrame &frame, const char *function,
               RfcParameterEntry *exporting, RfcTableEntry *tables, const char *tid) {
    const std::string_view name = functionName(function);
    if (name.empty()) return false;
    // The ID is cut to kMaxTransactionId characters; the transactional callers check it first with
    // transactionIdGiven, so they never reach the cut.
    const std::string_view transactionId =
        tid ? std::string_view(tid, ::strnlen(tid, wire::kMaxTransactionId)) : std::string_view();
    // The size is checked before the Writer touches the frame, so a call that is too long leaves
    // the frame as it was; for example, name "Z_X" with no ID, parameters or tables gives 1 + 3 +
    // 2 = 6.
    const std::size_t size =
        1 + name.size() + 2 + transactionId.size() + parametersSize(exporting) + tablesSize(tables);
    if (size > c.maxPayload) {
        frameTooLong("the call");
        return false;
    }
    wire::Writer out(frame);
    out.begin(wire::FrameType::Call);
    out.name(name);
    out.text(transactionId);
    if (!writeCallData(out, exporting, tables)) return false;
    out.finish(c.maxPayload);
    return true;
}

// Sends a call; with a transaction ID the server executes it at most once.
int sendCall(Connection &c, const char *function, RfcParameterEntry *exporting,
             RfcTableEntry *tables, const char *tid) {
    // Only one call may wait for its reply at a time; a new one is refused until that reply has
    // been received.
    if (c.callOutstanding) return callOutstanding();
    if (!writeCall(c, c.output, function, exporting, tables, tid)) return kFailure;
    const int code = sendFrame(c);
    // The flag is set only after a successful send, so a failed send leaves the connection free
    // for another call.
    if (code == kOk) c.callOutstanding = true;
    return code;
}

// Whether a transactional call has an ID the wire carries whole; false with the error recorded.
// A longer one cut short could name another transaction, answered as done without running.
bool transactionIdGiven(const char *tid) {
    if (!tid || tid[0] == '\0') {
        fail(kFailure, kGroupUsage, "RFC_INVALID_TID",
             "a transactional call needs a transaction ID");
        return false;
    }
    // Counting up to one past the limit tells an ID of exactly kMaxTransactionId characters, which
    // is accepted, from a longer one, without reading past that many bytes.
    if (::strnlen(tid, wire::kMaxTransactionId + 1) > wire::kMaxTransactionId) {
        fail(kFailure, kGroupUsage, "RFC_INVALID_TID",
             "a transaction ID has at most 24 characters");
        return false;
    }
    return true;
}

// The transaction ID to confirm, empty with the error recorded when it is none.
std::string_view confirmedId(const char *tid) {
    // NULL, empty and overlong IDs all give an empty view, which each caller treats as the
    // failure.
    const std::size_t length = tid ? ::strnlen(tid, wire::kMaxTransactionId + 1) : 0;
    if (length > 0 && length <= wire::kMaxTransactionId) return {tid, length};
    fail(kFailure, kGroupUsage, "RFC_INVALID_TID", "no valid transaction ID to confirm");
    return {};
}

// Calls and confirmations sent back to back: as many as the sockets' buffers hold unread.
constexpr unsigned kMaxPipelined = 64;

// The client connection for `count` requests sent back to back, free to send them; else null
// with the error, `bounds` for a count out of them.
ConnectionPtr pipeliningConnection(RfcHandle h, bool listGiven, unsigned count,
                                   const char *bounds) {
    ConnectionPtr c = clientConnection(h);
    if (!c) return nullptr;
    // The list is checked first, then a count of 0 or above kMaxPipelined; all of these give the
    // caller's `bounds` text.
    if (!listGiven || count == 0 || count > kMaxPipelined) {
        fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", bounds);
        return nullptr;
    }
    // The reply of a single call still pending would otherwise be read as the answer to the first
    // pipelined request.
    if (c->callOutstanding) {
        callOutstanding();
        return nullptr;
    }
    return c;
}

// Builds a UnitRequest in the connection's output; false with the error recorded.
bool writeUnit(Connection &c, std::string_view tid, std::string_view queue,
               unsigned long long sequence, const RfcUnitCall *calls, unsigned count) {
    // The fixed part counts two length-prefixed texts, 8 bytes for the sequence and 4 for the
    // count; each call then adds 1 + its name.
    std::size_t size = 2 + tid.size() + 2 + queue.size() + 8 + 4;
    for (unsigned i = 0; i < count; ++i) {
        // Every name is checked and every size added before anything is written, so a bad name in
        // any call fails the unit with c.output untouched.
        const std::string_view name = functionName(calls[i].function);
        if (name.empty()) return false;
        size += 1 + name.size() + parametersSize(calls[i].exporting) + tablesSize(calls[i].tables);
    }
    if (size > c.maxPayload) {
        frameTooLong("the unit");
        return false;
    }
    wire::Writer out(c.output);
    out.begin(wire::FrameType::UnitRequest);
    out.text(tid);
    out.text(queue);
    out.u64(sequence);
    out.u32(count);
    for (unsigned i = 0; i < count; ++i) {
        out.name(entryName(calls[i].function, 0));
        // The caller sends the frame only when this returns true.
        if (!writeCallData(out, calls[i].exporting, calls[i].tables)) return false;
    }
    out.finish(c.maxPayload);
    return true;
}

// Receives the answer to a request into `payload`: 0 when it is of the expected type; else the
// connection is lost (no answer within TIMEOUT, the partner aborted, or another frame came).
int receiveAnswer(Connection &c, wire::FrameType expected, const char *unexpected,
                  const RowsDestination *rows = nullptr) {
    wire::Header header;
    // Without a TIMEOUT, -1 is passed in place of a number of seconds.
    const int code = receiveFrame(c, header, c.replyWait > 0 ? c.replyWait : -1, rows);
    if (code == kNothingYet) {
        return lose(c, kBroken, "RFC_TIMEOUT", "no reply came within the connection's TIMEOUT");
    }
    if (code != kOk) return code;
    if (header.type == wire::FrameType::Abort) {
        std::string_view reason;
        std::string error;
        // The abort's reason is a text at offset 0 of up to kMaxMessage characters; a decoding
        // failure only leaves it empty, which gives the default message.
        wire::decodeText(c.payload.data(), c.payload.size(), 0, wire::kMaxMessage, reason, error);
        return lose(c, kClosed, "RFC_ABORTED", reason.empty() ? "the partner aborted" : reason);
    }
    // A frame of any type other than the expected one or Abort is a protocol error.
    return header.type == expected ? kOk : protocolError(c, unexpected);
}

// Takes the reply of the outstanding call into the importing entries and tables.
int takeReply(Connection &c, RfcParameterEntry *importing, RfcTableEntry *tables,
              char **exception) {
    if (exception) *exception = nullptr;
    if (!c.callOutstanding) {
        return fail(kFailure, kGroupUsage, "RFC_NO_CALL", "no call is waiting for its reply");
    }
    // Large tables are received into the caller's tables of their names, the first of each
    // name, as readTables would fill them; the rest into the connection's own.
    std::vector<RfcItab *> filled;
    const auto intoEntriesOf = [&](std::size_t index, std::string_view name,
                                   std::uint32_t rowLength) {
        // The caller's table list ends at the first entry without a name.
        for (RfcTableEntry *t = tables; t && t->name; ++t) {
            if (entryName(t->name, t->nameLength) != name) continue;
            // The new table takes the entry's row length when one is given, else the length that
            // came over the wire.
            if (!t->itab) {
                // An entry without a table gets one; its owner deletes it with ItDelete.
                const std::string itabName(name);
                t->itab = ItCreate(itabName.c_str(), t->rowLength ? t->rowLength : rowLength, 0, 0);
            }
            // A table of other rows is refused by readTables, and a table filled before by a
            // table of the same name keeps what came first.
            if (t->itab && rfc32TableRowLength(t->itab) == rowLength &&
                std::find(filled.begin(), filled.end(), t->itab) == filled.end()) {
                filled.push_back(t->itab);
                return t->itab;
            }
            // Only the first entry of a matching name is tried; when it cannot take the rows, the
            // connection's own table is used.
            break;
        }
        return apartTable(c, index, name, rowLength);
    };
    // Held by reference, which the function keeps in place rather than on the heap.
    const RowsDestination intoEntries = std::ref(intoEntriesOf);
    const int code = receiveAnswer(c, wire::FrameType::Reply, "a reply was expected", &intoEntries);
    if (code != kOk) return code;
    // The call stops being outstanding as soon as its Reply frame has arrived, before decoding, so
    // a decoding error or an exception does not leave it pending.
    c.callOutstanding = false;
    wire::Reply &reply = c.reply;
    std::string error;
    if (!wire::decodeReply(c.payload.data(), c.payload.size(), reply, error,
                           c.rowsApart ? &*c.rowsApart : nullptr)) {
        return protocolError(c, error);
    }
    attachApartRows(c, reply.tables);
    switch (reply.status) {
    case wire::ReplyStatus::Ok:
        // On success the parameters are filled first, then the tables, with their rows copied.
        readParameters(reply.parameters, importing);
        if (!readTables(reply.tables, tables, RowTransfer::Copied, error)) {
            return fail(kFailure, kGroupUsage, "RFC_TABLE", error);
        }
        return kOk;
    case wire::ReplyStatus::Exception:
        // An exception may carry tables (RfcRaiseTables); its parameters are not sent.
        if (!readTables(reply.tables, tables, RowTransfer::Copied, error)) {
            return fail(kFailure, kGroupUsage, "RFC_TABLE", error);
        }
        // The name is kept in the connection, so the pointer given in *exception points into the
        // connection's string and can change when a later exception replaces that name.
        c.exceptionName.assign(reply.key);
        if (exception) *exception = c.exceptionName.data();
        return fail(kException, kGroupException, reply.key, reply.message);
    case wire::ReplyStatus::Failure: break;
    }
    // Reached only for the Failure status: the error is the partner's key and message in the
    // partner group.
    return fail(kFailure, kGroupPartner, reply.key, reply.message);
}

// Receives the reply of the outstanding call; a large call's buffers go back afterwards.
int receiveReply(Connection &c, RfcParameterEntry *importing, RfcTableEntry *tables,
                 char **exception) {
    const int code = takeReply(c, importing, tables, exception);
    // Buffers are released on every outcome, including failures in takeReply.
    releaseLargeBuffers(c);
    return code;
}

// A Confirm frame carries only the transaction ID.
void writeConfirm(const Connection &c, wire::OutFrame &frame, std::string_view tid) {
    wire::Writer out(frame);
    out.begin(wire::FrameType::Confirm);
    out.text(tid);
    out.finish(c.maxPayload);
}

// Receives the answer to a Confirm.
int takeConfirmation(Connection &c) {
    wire::Header header;
    const int code = receiveFrame(c, header, c.replyWait > 0 ? c.replyWait : -1);
    if (code == kNothingYet) return lose(c, kBroken, "RFC_TIMEOUT", "no confirmation came in time");
    if (code != kOk) return code;
    // A ConfirmReply with any payload counts as a protocol error, just like another frame type.
    if (header.type != wire::FrameType::ConfirmReply || !c.payload.empty()) {
        return protocolError(c, "a confirmation was expected");
    }
    return kOk;
}

// The transaction bracket's state, kept in the caller's 132-byte area.
constexpr char kAreaMark[4] = {'R', 'T', 'X', 'A'};
// The state is stored in byte 4 of the area, just after the four-byte mark.
enum class TxState : unsigned char { None = 0, Started = 1, Prepared = 2 };

// Works only on the caller's area and sends no frame: it checks the handle and area, marks a new
// area, and moves the state to `to` when the present state is one of `from`.
int txStep(RfcHandle h, void *area, RfcErrorInfo *info, const char *step,
           std::initializer_list<TxState> from, TxState to) {
    auto failure = [&](const char *key, const char *message) {
        fail(kFailure, kGroupUsage, key, message);
        if (info) RfcLastErrorEx(info);
        return kFailure;
    };
    // clientConnection has already recorded the error; it is only copied into info here.
    if (!clientConnection(h)) {
        if (info) RfcLastErrorEx(info);
        return kFailure;
    }
    if (!area) return failure("RFC_TX_AREA", "no transaction area");
    auto *bytes = static_cast<unsigned char *>(area);
    // An area without the mark is taken as new: all 132 bytes are zeroed and marked, so its state
    // reads None; a first RfcTxCommit on a fresh area is therefore refused with RFC_TX_STATE.
    if (std::memcmp(bytes, kAreaMark, sizeof kAreaMark) != 0) {
        std::memset(bytes, 0, 132);
        std::memcpy(bytes, kAreaMark, sizeof kAreaMark);
    }
    // A byte other than 0, 1 or 2 matches no allowed state, so the step is refused.
    const auto state = static_cast<TxState>(bytes[4]);
    for (TxState allowed : from) {
        if (state == allowed) {
            bytes[4] = static_cast<unsigned char>(to);
            return kOk;
        }
    }
    char message[96];
    std::snprintf(message, sizeof message, "%s is not allowed in this state of the transaction",
                  step);
    return failure("RFC_TX_STATE", message);
}

}  // namespace

extern "C" {

// Parses the connect string, resolves the address, connects, exchanges hellos and only then
// registers the connection; each failure goes through openFailure and returns 0.
RfcHandle RfcOpenEx(const char *connect, RfcErrorInfo *info) {
    countCall(Counted::RfcOpenEx);
    // info is cleared first, so after a successful open it holds no error.
    if (info) *info = RfcErrorInfo{};
    if (!connect)
        return openFailure(info, kGroupUsage, "RFC_INVALID_PARAMETER", "no connect string");
    ConnectSettings settings;
    std::string error;
    if (!parseConnectString(connect, settings, error)) {
        return openFailure(info, kGroupUsage, "RFC_INVALID_PARAMETER", error);
    }
    Endpoint endpoint;
    // The host and port are resolved by resolveLoopback; its error text is passed on as a usage
    // error.
    if (!resolveLoopback(settings.host, settings.port, endpoint, error)) {
        return openFailure(info, kGroupUsage, "RFC_INVALID_PARAMETER", error);
    }
    const int fd = ::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return openFailure(info, kGroupCommunication, "RFC_COMMUNICATION", std::strerror(errno));
    // The maximum frame holds from the first call on: the hellos go whole whatever it is.
    auto connection = std::make_shared<Connection>(
        fd, false, std::max(settings.maxPayload, wire::kMaxHelloPayload), settings.replyWait);
    connection->frameWait = settings.frameWait;
    connection->sendWait = settings.sendWait;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&endpoint.address), endpoint.length) !=
        0) {
        return openFailure(info, kGroupCommunication, "RFC_COMMUNICATION",
                           "cannot connect to " + endpoint.text + ": " + std::strerror(errno));
    }
    // TCP_NODELAY sends small frames without delay; a failure to set it is ignored.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Attributes &a = connection->attributes;
    a.destination = settings.destination;
    a.user = settings.user;
    a.client = settings.client;
    a.language = settings.language;
    a.codePage = settings.codePage;
    a.program = programName();
    a.host = hostName();
    a.partnerAddress = endpoint.text;
    // The password is copied here only for writeHello: it is wiped right after the frame is
    // written, and the sent bytes right after sending.
    a.secret = settings.password;

    writeHello(*connection, wire::FrameType::Hello);
    wipe(a.secret);
    const int sent = sendFrame(*connection);
    wipe(connection->output.bytes);
    wire::Header header;
    // A failed send or receive is reported as one RFC_COMMUNICATION error that includes the last
    // error's message.
    if (sent != kOk || receiveFrame(*connection, header, kOpenWait) != kOk) {
        RfcErrorInfo last{};
        RfcLastErrorEx(&last);
        return openFailure(info, kGroupCommunication, "RFC_COMMUNICATION",
                           "no answer from the server at " + endpoint.text + ": " + last.message);
    }
    // Both a frame of another type and a hello that readHello refuses are reported as a partner
    // that does not speak the protocol.
    if (header.type != wire::FrameType::HelloReply || !readHello(*connection, error)) {
        return openFailure(info, kGroupCommunication, "RFC_PROTOCOL_ERROR",
                           "the partner at " + endpoint.text + " does not speak this protocol");
    }
    connection->maxPayload = settings.maxPayload;
    return registerConnection(std::move(connection));
}

int RfcGetInterface(RfcHandle h, const char *function, RfcFunctionInterface **interface) {
    countCall(Counted::RfcGetInterface);
    // The result is set to null first, so it stays null on every failure.
    if (interface) *interface = nullptr;
    const ConnectionPtr c = clientConnection(h);
    if (!c) return kFailure;
    const std::string_view name = function ? entryName(function, 0) : std::string_view();
    // A missing place for the result is refused with the same error as a bad name.
    if (name.empty() || name.size() > 30 || !interface) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_NAME",
                    "a function name has 1 to 30 characters, and the interface a place");
    }
    if (c->callOutstanding) return callOutstanding();
    // The request is refused locally, without sending anything, when the partner's hello did not
    // announce interface lookups.
    if (!peerSpeaks(*c, kFeatureInterfaces)) {
        return fail(kFailure, kGroupUsage, "RFC_NOT_SUPPORTED",
                    "the server at " + c->attributes.partnerAddress +
                        " does not support interface lookups; call " + std::string(name) +
                        " with parameters declared by hand");
    }
    wire::Writer out(c->output);
    out.begin(wire::FrameType::InterfaceRequest);
    out.name(name);
    out.finish(c->maxPayload);
    int code = sendFrame(*c);
    if (code == kOk) {
        code =
            receiveAnswer(*c, wire::FrameType::InterfaceReply, "an interface reply was expected");
    }
    if (code != kOk) return code;
    wire::InterfaceStatus status;
    wire::FunctionInterface found;
    std::string message, error;
    if (!wire::decodeInterfaceReply(c->payload.data(), c->payload.size(), status, found, message,
                                    error)) {
        return protocolError(*c, error);
    }
    // Found hands the decoded interface to copyOut; UnknownFunction gives FUNCTION_NOT_FOUND, and
    // NotSupported falls through to RFC_NO_INTERFACE.
    switch (status) {
    case wire::InterfaceStatus::Found: *interface = copyOut(std::move(found)); return kOk;
    case wire::InterfaceStatus::UnknownFunction:
        return fail(kFailure, kGroupPartner, "FUNCTION_NOT_FOUND", message);
    case wire::InterfaceStatus::NotSupported: break;
    }
    return fail(kFailure, kGroupPartner, "RFC_NO_INTERFACE", message);
}

// An unknown handle is ignored; only the client side sends Close before the connection is
// unregistered, while a server-side one is just unregistered.
void RfcClose(RfcHandle h) {
    countCall(Counted::RfcClose);
    const ConnectionPtr c = findConnection(h);
    if (!c) return;
    if (!c->server) {
        wire::Writer out(c->output);
        out.begin(wire::FrameType::Close);
        out.finish(c->maxPayload);
        // Best effort, never waiting: a partner that does not read cannot hold up the close.
        ::send(c->fd, c->output.bytes.data(), c->output.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    unregisterConnection(h);
}

void RfcAbort(RfcHandle h, const char *text) {
    countCall(Counted::RfcAbort);
    const ConnectionPtr c = findConnection(h);
    if (!c) return;
    // The abort text is cut to kMaxMessage characters; unlike RfcClose, both sides send it.
    sendAbort(
        *c, text ? std::string_view(text, ::strnlen(text, wire::kMaxMessage)) : std::string_view());
    unregisterConnection(h);
}

// Only sends the call; its reply is taken later with RfcReceive, and RfcListen can check for it in
// the meantime.
int RfcCall(RfcHandle h, const char *function, RfcParameterEntry *exporting,
            RfcTableEntry *tables) {
    countCall(Counted::RfcCall);
    const ConnectionPtr c = clientConnection(h);
    return c ? sendCall(*c, function, exporting, tables, nullptr) : kFailure;
}

int RfcReceive(RfcHandle h, RfcParameterEntry *importing, RfcTableEntry *tables, char **exception) {
    countCall(Counted::RfcReceive);
    if (exception) *exception = nullptr;
    const ConnectionPtr c = clientConnection(h);
    return c ? receiveReply(*c, importing, tables, exception) : kFailure;
}

// The same table list goes out with the call and receives the tables of the reply.
int RfcCallReceive(RfcHandle h, const char *function, RfcParameterEntry *exporting,
                   RfcParameterEntry *importing, RfcTableEntry *tables, char **exception) {
    countCall(Counted::RfcCallReceive);
    if (exception) *exception = nullptr;
    const ConnectionPtr c = clientConnection(h);
    if (!c) return kFailure;
    const int code = sendCall(*c, function, exporting, tables, nullptr);
    return code != kOk ? code : receiveReply(*c, importing, tables, exception);
}

int RfcIndirectCallEx(RfcHandle h, const char *function, RfcParameterEntry *exporting,
                      RfcTableEntry *tables, const char *tid) {
    countCall(Counted::RfcIndirectCallEx);
    const ConnectionPtr c = clientConnection(h);
    if (!c) return kFailure;
    if (!transactionIdGiven(tid)) return kFailure;
    const int code = sendCall(*c, function, exporting, tables, tid);
    // The server sends no parameters back for a transactional call, but tables may change.
    return code != kOk ? code : receiveReply(*c, nullptr, nullptr, nullptr);
}

int RfcIndirectCalls(RfcHandle h, RfcIndirectCallEntry *calls, unsigned count) {
    countCall(Counted::RfcIndirectCalls);
    const ConnectionPtr c =
        pipeliningConnection(h, calls != nullptr, count, "RfcIndirectCalls sends 1 to 64 calls");
    if (!c) return kFailure;
    // One frame is built per entry, but only the first sent.size() frames are filled and sent.
    std::vector<wire::OutFrame> frames(count);
    std::vector<RfcIndirectCallEntry *> sent;
    // Entries with no valid ID or a frame that cannot be built get kFailure and their own error,
    // and are left out of the send; the rest go out together.
    for (RfcIndirectCallEntry *e = calls; e != calls + count; ++e) {
        e->error = RfcErrorInfo{};
        if (transactionIdGiven(e->tid) &&
            writeCall(*c, frames[sent.size()], e->function, e->exporting, e->tables, e->tid)) {
            e->result = kOk;
            sent.push_back(e);
        } else {
            e->result = kFailure;
            RfcLastErrorEx(&e->error);
        }
    }
    // The outcome of each entry from the answer read for it, or of the connection's loss.
    int code = sent.empty() ? kOk : sendFrames(*c, frames.data(), sent.size());
    for (RfcIndirectCallEntry *e : sent) {
        if (code == kOk || code == kFailure || code == kException) {
            // takeReply needs a call to be outstanding and clears the flag again, so it is set
            // before each answer is read.
            c->callOutstanding = true;
            code = takeReply(*c, nullptr, nullptr, nullptr);
        }
        e->result = code;
        if (code != kOk) RfcLastErrorEx(&e->error);
    }
    // A lost connection is returned as such; otherwise an empty error is recorded as the last one,
    // so the outcomes are read from the entries themselves.
    if (code == kBroken || code == kClosed) return code;
    releaseLargeBuffers(*c);
    return fail(kOk, 0, "", "");
}

int RfcSendUnit(RfcHandle h, const char *tid, const char *queue, unsigned long long sequence,
                const RfcUnitCall *calls, unsigned count, unsigned *failedCall) {
    countCall(Counted::RfcSendUnit);
    // failedCall starts at 0, which it keeps for every failure found before the partner's answer.
    if (failedCall) *failedCall = 0;
    const ConnectionPtr c = clientConnection(h);
    if (!c) return kFailure;
    const std::size_t tidLength = tid ? ::strnlen(tid, wire::kMaxTransactionId + 1) : 0;
    if (tidLength == 0 || tidLength > wire::kMaxTransactionId) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_TID",
                    "a unit needs a transaction ID of 1 to 24 characters");
    }
    const std::string_view queueName =
        queue ? std::string_view(queue, ::strnlen(queue, wire::kMaxName + 1)) : std::string_view();
    // NULL or an empty queue sends an empty queue text; any other name must pass validQueueName.
    if (!queueName.empty() && !wire::validQueueName(queueName)) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_QUEUE",
                    "a queue name has 1 to 64 printable characters without blanks");
    }
    if (!calls || count == 0 || count > wire::kMaxUnitCalls) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", "a unit holds 1 to 1000 calls");
    }
    // The checks above run first, so their errors come before the one for an outstanding call or a
    // partner without units.
    if (c->callOutstanding) return callOutstanding();
    if (!peerSpeaks(*c, kFeatureUnits)) {
        return fail(kFailure, kGroupUsage, "RFC_NOT_SUPPORTED",
                    "the server at " + c->attributes.partnerAddress +
                        " does not take units of several calls; send each call as its own "
                        "transaction");
    }
    if (!writeUnit(*c, {tid, tidLength}, queueName, sequence, calls, count)) return kFailure;
    int code = sendFrame(*c);
    if (code == kOk)
        code = receiveAnswer(*c, wire::FrameType::UnitReply, "a unit reply was expected");
    if (code != kOk) return code;
    wire::UnitReply reply;
    std::string error;
    const bool decoded = wire::decodeUnitReply(c->payload.data(), c->payload.size(), reply, error);
    // A failedCall from 0 up to count is accepted; anything larger is a protocol error.
    if (decoded && reply.failedCall > count) error = "the unit reply names a call the unit lacks";
    if (!decoded || reply.failedCall > count) return protocolError(*c, error);
    if (failedCall) *failedCall = reply.failedCall;
    // The key and message are copied into strings before releaseLargeBuffers runs, so the error
    // recorded below does not use the connection's buffers.
    const std::string key(reply.key), message(reply.message);
    releaseLargeBuffers(*c);
    switch (reply.status) {
    case wire::ReplyStatus::Ok: return kOk;
    case wire::ReplyStatus::Exception: return fail(kException, kGroupException, key, message);
    case wire::ReplyStatus::Failure: break;
    }
    return fail(kFailure, kGroupPartner, key, message);
}

// Fills tid with 24 uppercase hexadecimal digits from 12 random bytes and ends it at index 24; a
// byte 0x3F, for example, gives "3F".
int RfcCreateTransID(RfcHandle h, char tid[25]) {
    countCall(Counted::RfcCreateTransID);
    if (!clientConnection(h)) return kFailure;
    if (!tid)
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER",
                    "no room for the transaction ID");
    unsigned char random[12];
    std::size_t have = 0;
    while (have < sizeof random) {
        // getrandom can return fewer bytes than asked or be interrupted, so the loop continues
        // until all 12 are filled and retries after EINTR.
        const ssize_t got = ::getrandom(random + have, sizeof random - have, 0);
        if (got < 0 && errno != EINTR) {
            return fail(kFailure, kGroupCommunication, "RFC_NO_RANDOM", std::strerror(errno));
        }
        if (got > 0) have += static_cast<std::size_t>(got);
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < sizeof random; ++i) {
        tid[2 * i] = kDigits[random[i] >> 4];
        tid[2 * i + 1] = kDigits[random[i] & 0xf];
    }
    tid[24] = '\0';
    return kOk;
}

int RfcConfirmTransID(RfcHandle h, const char *tid) {
    countCall(Counted::RfcConfirmTransID);
    const ConnectionPtr c = clientConnection(h);
    if (!c) return kFailure;
    const std::string_view id = confirmedId(tid);
    if (id.empty()) return kFailure;
    if (c->callOutstanding) return callOutstanding();
    writeConfirm(*c, c->output, id);
    const int code = sendFrame(*c);
    return code != kOk ? code : takeConfirmation(*c);
}

// Every ID is checked and written before anything is sent, so one bad ID fails the whole call with
// nothing sent; the answers are then read in order, stopping at the first that is not kOk.
int RfcConfirmTransIDs(RfcHandle h, const char *const *tids, unsigned count) {
    countCall(Counted::RfcConfirmTransIDs);
    const ConnectionPtr c = pipeliningConnection(
        h, tids != nullptr, count, "RfcConfirmTransIDs confirms 1 to 64 transaction IDs");
    if (!c) return kFailure;
    std::vector<wire::OutFrame> frames(count);
    for (unsigned i = 0; i < count; ++i) {
        const std::string_view id = confirmedId(tids[i]);
        if (id.empty()) return kFailure;
        writeConfirm(*c, frames[i], id);
    }
    int code = sendFrames(*c, frames.data(), count);
    for (unsigned i = 0; i < count && code == kOk; ++i) code = takeConfirmation(*c);
    return code;
}

int RfcListen(RfcHandle h) {
    countCall(Counted::RfcListen);
    const ConnectionPtr c = clientConnection(h);
    if (!c) return kFailure;
    // Only a call sent with RfcCall and still waiting can be listened for; the reply itself is
    // still taken with RfcReceive.
    if (!c->callOutstanding) {
        return fail(kFailure, kGroupUsage, "RFC_NO_CALL", "no call is waiting for its reply");
    }
    return waitReadable(*c, 0);
}

int RfcSetCodePage(RfcHandle h, const char *codePage) {
    countCall(Counted::RfcSetCodePage);
    const ConnectionPtr c = findConnection(h);
    if (!c) return invalidHandle(h);
    // Reading at most five characters is enough to tell a text of exactly four from a longer one;
    // "11000" gives 5 and is refused, and strspn then requires all four to be digits.
    const std::size_t length = codePage ? ::strnlen(codePage, 5) : 0;
    if (length != 4 || std::strspn(codePage, "0123456789") != 4) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_CODEPAGE",
                    "a code page is a number of four digits, such as 1100");
    }
    c->attributes.codePage.assign(codePage, 4);
    return kOk;
}

void RfcSetTrace(RfcHandle h, int level) {
    countCall(Counted::RfcSetTrace);
    // An unknown handle is ignored without recording an error; the level is what RfcGetAttributes
    // reports as trace.
    if (const ConnectionPtr c = findConnection(h)) c->traceLevel = level;
}

// Both int arguments are ignored; only the area's state changes, from None to Started.
int RfcTxStart(RfcHandle h, int, int, void *area, RfcErrorInfo *info) {
    countCall(Counted::RfcTxStart);
    return txStep(h, area, info, "RfcTxStart", {TxState::None}, TxState::Started);
}

int RfcTxPrepareToCommit(RfcHandle h, int, int, void *area, RfcErrorInfo *info) {
    countCall(Counted::RfcTxPrepareToCommit);
    return txStep(h, area, info, "RfcTxPrepareToCommit", {TxState::Started}, TxState::Prepared);
}

int RfcTxCommit(RfcHandle h, int, int, void *area, RfcErrorInfo *info) {
    countCall(Counted::RfcTxCommit);
    // Commit and abort both return the area to None from Started or Prepared, so an area can begin
    // a new bracket right after either one.
    return txStep(h, area, info, "RfcTxCommit", {TxState::Started, TxState::Prepared},
                  TxState::None);
}

int RfcTxAbort(RfcHandle h, int, int, void *area, RfcErrorInfo *info) {
    countCall(Counted::RfcTxAbort);
    return txStep(h, area, info, "RfcTxAbort", {TxState::Started, TxState::Prepared},
                  TxState::None);
}

}  // extern "C"
