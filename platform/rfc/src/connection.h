// A connection of the layer, client or server side: its socket, its buffers, what each side
// told the other, and the handle registry that maps RfcHandle numbers to connections.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rfc32.h"
#include "wire.h"

namespace rfc32 {

// Return codes of the layer.
constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kException = 2;
constexpr int kBroken = 3;
constexpr int kClosed = 6;
constexpr int kNothingYet = 7;

// Deadlines of a connection unless set otherwise, in seconds.
constexpr int kDefaultFrameWait = 30;
constexpr int kDefaultSendWait = 30;

// Error groups of the last error.
constexpr int kGroupUsage = 1;          // the caller asked for something the layer refuses
constexpr int kGroupPartner = 2;        // the partner answered with a failure
constexpr int kGroupException = 3;      // the called module raised an ABAP exception
constexpr int kGroupCommunication = 4;  // the connection failed or the partner broke the protocol

// Records the calling thread's last error and returns `code`, so failures read as one line.
int fail(int code, int group, std::string_view key, std::string_view message);

// What the partner told in its Hello, and what this side told it.
struct Attributes {
    std::string destination, user, client, language, codePage, program, host;
    std::string partnerCodePage, partnerProgram, partnerHost;
    std::string partnerAddress;
    // The logon secret: a client's PASSWD until its Hello is sent, a server's until taken.
    std::string secret;
    // The feature words the partner told it speaks, separated by blanks.
    std::string partnerFeatures;
};

// The feature word of interface lookups (InterfaceRequest and InterfaceReply frames).
constexpr std::string_view kFeatureInterfaces = "interfaces";
// The feature word of units of several calls (UnitRequest and UnitReply frames).
constexpr std::string_view kFeatureUnits = "units";

// Overwrites a text that held a secret, so that no copy outlives its use.
void wipe(std::string &text);
void wipe(wire::Buffer &bytes);

// Wipes a text when the scope ends, however it ends.
struct WipeOnExit {
    std::string &text;
    ~WipeOnExit() { wipe(text); }
};

using OwnedTable = std::unique_ptr<RfcItab, void (*)(RfcItab *)>;

struct Connection {
    Connection(int fd, bool server, std::uint32_t maxPayload, int replyWait)
        : fd(fd), server(server), maxPayload(maxPayload), replyWait(replyWait) {}
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int fd;
    bool server;
    std::uint32_t maxPayload;
    int replyWait;  // seconds a client waits for a reply; 0: as long as it takes
    int frameWait = kDefaultFrameWait;  // seconds for the rest of a frame once it has begun
    int sendWait = kDefaultSendWait;    // seconds for sending a frame
    int receiveTimeout = 0;  // seconds the socket's blocking receives wait at most; 0: no end
    // Released with the connection: gives back its place under the listener's limit.
    std::shared_ptr<void> admission;
    int traceLevel = 0;
    RfcHandle handle = 0;
    // Whether `handle` names it in the registry: false once it is unregistered.
    std::atomic<bool> registered = false;
    Attributes attributes;

    wire::OutFrame output;          // the frame being built or sent
    std::vector<iovec> sendPieces;  // where its bytes lie, kept from frame to frame
    wire::Buffer input;             // received bytes not yet taken
    std::size_t inputStart = 0;
    wire::Buffer payload;  // the payload of the frame taken last
    // Of the frame taken last: the rows that travelled apart from `payload`, when it was
    // received so.
    std::optional<wire::RowsApart> rowsApart;
    // The tables the rows that travelled apart of that frame went into, in frame order.
    std::vector<RfcItab *> rowsApartIn;
    // Tables of the connection's own for such rows, by the same order, kept for the next frame:
    // those of a request (which the function module's tables take over in place) and those of
    // a reply the caller has no table for.
    std::vector<OwnedTable> apartTables;

    // Client: a call was sent and its reply not yet received.
    bool callOutstanding = false;
    // The reply taken last, whose views point into `payload`; kept for its lists' room.
    wire::Reply reply;
    std::string exceptionName;  // what RfcReceive hands out as the raised exception

    // Server: the request being dispatched. The views point into `request`.
    wire::Buffer request;
    wire::Call call;
    bool dispatching = false;
    // A call RfcReceiveCall handed out, until RfcAnswerCall answers it.
    bool callOpen = false;
    // Server: the unit being served, whose call `unitCall` (from 1) is in `call`; its views
    // point into `request` too.
    wire::Unit unit;
    bool servingUnit = false;
    std::uint32_t unitCall = 0, unitFailedCall = 0;
    int transactionWait = 0;  // seconds a resend waits for the first run of its transaction
    int idleWait = 0;         // seconds without a request before the server closes; 0: none
    std::chrono::steady_clock::time_point idleSince;
    wire::ReplyStatus replyStatus = wire::ReplyStatus::Ok;
    std::string replyKey, replyMessage;
    // Server, in one RfcDispatch with a transaction barrier: the answers to transactional
    // requests not sent yet, in order, and the transactions committed behind them, which stay
    // running for other connections until the barrier made them durable.
    RfcTransactionBarrier barrier = nullptr;
    std::vector<wire::OutFrame> heldAnswers;
    std::vector<std::string> heldCommits;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Handles are never reused while the process lives, so a stale handle finds nothing.
RfcHandle registerConnection(ConnectionPtr connection);
ConnectionPtr findConnection(RfcHandle handle);

// While it lives, findConnection finds the connection whose request this thread dispatches
// without the registry's lock, which the client's thread takes at each call too: a function
// module names its connection several times a request.
class Serving {
public:
    explicit Serving(const ConnectionPtr &connection);
    ~Serving();
    Serving(const Serving &) = delete;
    Serving &operator=(const Serving &) = delete;

private:
    const ConnectionPtr *outer_;
};
void unregisterConnection(RfcHandle handle);

// A handle that names no live connection: code 1 with an error.
int invalidHandle(RfcHandle handle);

// The connection is gone (code 3 or 6): the socket is closed, the handle released and the
// error recorded. Returns `code`.
int lose(Connection &connection, int code, std::string_view key, std::string_view message);

// Sends the frame built in `output` within the connection's send deadline; on failure the
// connection is lost and its code returned.
int sendFrame(Connection &connection);
// Sends `count` frames back to back, in as few writes as the socket takes, as sendFrame does.
int sendFrames(Connection &connection, wire::OutFrame *frames, std::size_t count);
// Whether a whole frame waits in the input, after reading what has arrived without waiting (an
// end or failure of the socket is left to the next receive).
bool frameArrived(Connection &connection);
// Where the rows of a received table go that travel apart: the table to fill in place, given
// the table's position among those, its name and row length; null when memory runs out.
using RowsDestination =
    std::function<RfcItab *(std::size_t index, std::string_view name, std::uint32_t rowLength)>;

// Receives the next frame into `payload`, waiting at most `seconds` (negative: without end)
// for it to begin and then the frame deadline for the rest. 7 when nothing came in time; 3 or
// 6 when the connection is lost (a refused or unfinished frame included). With `rows`, a Call's
// or Reply's large tables go straight to their destination (see rowsApart).
int receiveFrame(Connection &connection, wire::Header &header, int seconds,
                 const RowsDestination *rows = nullptr);
// Reads what has arrived without waiting; takes the frame into `payload` once it is whole
// (0), else 7. A frame above `maxPayload` is refused (3) before its payload is read.
int receiveArrivedFrame(Connection &connection, wire::Header &header, std::uint32_t maxPayload);
// Whether a frame has begun to arrive within `seconds`: 0, 7, or 3 or 6 when the partner went.
int waitReadable(Connection &connection, int seconds);
// Tells the partner the connection ends, and why (best effort, never waiting: a partner that
// does not read cannot hold this side up).
void sendAbort(Connection &connection, std::string_view reason);
// A refused frame: the partner is told why in an Abort (best effort, never waiting), the
// connection is closed and the reason recorded; code 3.
int protocolError(Connection &connection, std::string_view reason);

// Gives back buffers that one large frame grew, keeping a modest one for the next call.
void releaseLargeBuffers(Connection &connection);

// Writes a frame as a trace line (to the trace sink) when the connection's trace level is set.
void traceFrame(const Connection &connection, const char *direction, wire::FrameType type,
                std::size_t length);

// Whether the partner told in its hello that it speaks `feature`.
bool peerSpeaks(const Connection &connection, std::string_view feature);

// Builds the Hello or HelloReply frame telling the partner about this side.
void writeHello(Connection &connection, wire::FrameType type);
// Takes the partner's attributes from its Hello or HelloReply.
bool readHello(Connection &connection, std::string &error);

// Parameters and tables between entry arrays and the wire.
// How rows travel between a table and a frame: sent from where they lie or handed over from
// the table they were received into, or copied.
enum class RowTransfer { InPlace, Copied };
// Writes the entries up to the first one without a name; false with `error` for an entry the
// wire cannot carry (a name too long). Rows sent in place are read when the frame is sent.
bool writeParameters(wire::Writer &out, const RfcParameterEntry *entries, std::string &error);
bool writeTables(wire::Writer &out, const RfcTableEntry *tables, RowTransfer transfer,
                 std::string &error);
// The bytes the two above write, so that a frame above the maximum is refused before it is
// built.
std::size_t parametersSize(const RfcParameterEntry *entries);
std::size_t tablesSize(const RfcTableEntry *tables);
// Fills each entry from the received value of the same name; entries without one are left as
// they are. A shorter value is padded (blanks for character types, zero bytes otherwise).
void readParameters(const std::vector<wire::Parameter> &received, RfcParameterEntry *entries);
// Replaces each table's rows by the received table of the same name. Rows received apart into
// another table are handed over in place (that table then holding the replaced rows, and the
// received table no rows to give again), or copied.
bool readTables(std::vector<wire::Table> &received, RfcTableEntry *tables, RowTransfer transfer,
                std::string &error);
// The connection's own table for received rows that travel apart, `index` among them, of this
// row length; null when memory runs out.
RfcItab *apartTable(Connection &connection, std::size_t index, std::string_view name,
                    std::uint32_t rowLength);
// Points the received tables whose rows travelled apart to the connection's own tables, in
// which they were received.
void attachApartRows(Connection &connection, std::vector<wire::Table> &received);

// An entry's name without trailing blanks, as the wire carries it.
std::string_view entryName(const char *name, unsigned nameLength);

}  // namespace rfc32
