// The layer's wire protocol: framed messages between a client connection (RfcOpenEx) and a
// server connection (RfcAccept) over loopback TCP.
//
// Frame: an 8-byte header, then `length` bytes of payload.
//   u8 version (kVersion) | u8 frame type | u16 reserved, 0 | u32 payload length
// Integers are little-endian. Within a payload:
//   name  = u8 length (1..kMaxName) + bytes        text = u16 length + bytes (bounded per use)
//   parameter = name | u32 type | u32 length | value bytes
//   table     = name | u32 row length (>0) | u32 row count | row count * row length bytes
// Payloads by frame type:
//   Hello, HelloReply: u8 count + count texts (the attributes each side tells the other:
//     destination, user, client, language, code page, program, host, logon secret (a client's
//     only), then the feature words this side speaks, separated by blanks; a reader takes the
//     texts it knows and ignores any past them)
//   Call:  name function | text transaction ID (0..24) | u32 n + n parameters | u32 n + n tables
//   Reply: u32 n + n parameters | u32 n + n tables | u8 status | text key | text message
//   Confirm: text transaction ID (1..24); ConfirmReply, Close: empty; Abort: text reason
//   InterfaceRequest: name function (sent only to a peer whose hello names "interfaces")
//   InterfaceReply: u8 status (0 found, 1 unknown function, 2 not supported), then when found
//     u32 n + n interface parameters | u32 n + n exception names (name each);
//     otherwise text message
//   interface parameter = u8 direction (0 importing, 1 exporting, 2 changing, 3 table) | name
//     | u32 RFC type | u32 length (a table's: its row length) | u8 decimals | u8 optional (0, 1)
//     | u32 n + n fields (a structure's or a table row's; none for other types)
//   field = name | u32 RFC type | u32 offset | u32 length | u8 decimals
//   UnitRequest: text transaction ID (1..24) | text queue (0..64 printable characters without
//     blanks; empty: no queue) | u64 sequence in the queue | u32 n (1..kMaxUnitCalls) + n unit
//     calls (sent only to a peer whose hello names "units")
//   unit call = name function | u32 n + n parameters | u32 n + n tables
//   UnitReply: u8 status (a Reply's) | u32 the failed call, counted from 1 (0: none, or the
//     unit as a whole) | text key | text message
// Frame types from 13 on are reserved for later frames; a peer refuses frames it does not know
// with an Abort that says so.
//
// Nothing read from the wire is trusted: every length and count is checked against what is
// left of the payload (and the configured maximum) before anything is read or reserved, and a
// frame that does not fit is refused whole.
//
// The rows of a large table travel apart from the rest of its frame on both ends: a sender
// points the socket at them where they lie, and a receiver of a Call or Reply takes them from
// the socket straight into the table that keeps them (receiveRowsApart); the bytes on the wire
// are the same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RfcItab;

namespace rfc32::wire {

// Leaves new elements uninitialised: frame buffers are written or received over right after
// they grow, so zero-filling them first would be a wasted pass over every table.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) {}
    template <typename U>
    void construct(U *place) {
        ::new (static_cast<void *>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U *place, Args &&...args) {
        ::new (static_cast<void *>(place)) U(std::forward<Args>(args)...);
    }
};
using Buffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Bytes a frame sends from where they lie, before its own byte at `at`.
struct Spliced {
    std::size_t at;
    const std::uint8_t *data;
    std::size_t size;
};
// A frame being built: its own bytes, and the bytes it sends from elsewhere, in frame order.
struct OutFrame {
    Buffer bytes;
    std::vector<Spliced> spliced;
};

constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 8;
constexpr std::uint32_t kDefaultMaxPayload = 256u << 20;
constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxTransactionId = 24;
constexpr std::size_t kMaxKey = 32;
constexpr std::size_t kMaxMessage = 512;
constexpr std::size_t kMaxHelloTexts = 16;
// A hello is taken up to this size whatever the maximum frame: its texts bound it well below.
constexpr std::uint32_t kMaxHelloPayload = 4096;
constexpr std::size_t kMaxInterfaceParameters = 1024;
constexpr std::size_t kMaxInterfaceFields = 1024;
constexpr std::size_t kMaxInterfaceExceptions = 256;
constexpr std::size_t kMaxUnitCalls = 1000;
constexpr std::uint32_t kMaxDecimals = 31;  // a packed number of 16 bytes holds 31 digits
constexpr std::uint32_t kLargestRfcType = 23;

enum class FrameType : std::uint8_t {
    Hello = 1,
    HelloReply = 2,
    Call = 3,
    Reply = 4,
    Confirm = 5,
    ConfirmReply = 6,
    Close = 7,
    Abort = 8,
    InterfaceRequest = 9,
    InterfaceReply = 10,
    UnitRequest = 11,
    UnitReply = 12,
};
const char *frameTypeName(FrameType type);
bool knownFrameType(std::uint8_t type);

// Status of a Reply: the return code the caller of the call receives.
enum class ReplyStatus : std::uint8_t { Ok = 0, Failure = 1, Exception = 2 };

// Status of an InterfaceReply.
enum class InterfaceStatus : std::uint8_t { Found = 0, UnknownFunction = 1, NotSupported = 2 };

// Which way a parameter of a function interface goes, seen from the function.
enum class Direction : std::uint8_t { Importing = 0, Exporting = 1, Changing = 2, Table = 3 };

// A function's interface as the server declares it and the client receives it.
struct InterfaceField {
    std::string name;
    std::uint32_t type = 0, offset = 0, length = 0, decimals = 0;
};
struct InterfaceParameter {
    Direction direction = Direction::Importing;
    std::string name;
    std::uint32_t type = 0, length = 0, decimals = 0;
    bool optional = false;
    std::vector<InterfaceField> fields;
};
struct FunctionInterface {
    std::vector<InterfaceParameter> parameters;
    std::vector<std::string> exceptions;
};

struct Header {
    FrameType type;
    std::uint32_t length;
};

// Decodes a frame header; false with `error` set when it is not one this side accepts.
bool decodeHeader(const std::uint8_t *bytes, std::uint32_t maxPayload, Header &header,
                  std::string &error);

// Views into a received payload, valid as long as the payload buffer.
struct Parameter {
    std::string_view name;
    std::uint32_t type;
    std::string_view value;
};
struct Table {
    std::string_view name;
    std::uint32_t rowLength;
    std::uint32_t rowCount;
    // In the payload; null for rows received apart, which are in `apart` (set by the receiver)
    // until they are handed over.
    const std::uint8_t *rows;
    RfcItab *apart = nullptr;
};
struct Call {
    std::string_view function;
    std::string_view transactionId;
    std::vector<Parameter> parameters;
    std::vector<Table> tables;
};
// A unit: its calls run in order under one transaction ID, all committed or none. Each call's
// transaction ID is empty; the unit's holds for all.
struct Unit {
    std::string_view transactionId;
    std::string_view queue;
    std::uint64_t sequence;
    std::vector<Call> calls;
};
struct UnitReply {
    ReplyStatus status;
    std::uint32_t failedCall;
    std::string_view key;
    std::string_view message;
};
struct Reply {
    std::vector<Parameter> parameters;
    std::vector<Table> tables;
    ReplyStatus status;
    std::string_view key;
    std::string_view message;
};

// Which rows of a received Call or Reply travelled apart from the rest of its payload: those of
// each table of at least `minTableBytes` bytes, `bytes` in all. By default a block's worth, so
// that a receiver holds no more for them than arrived, give or take one block.
struct RowsApart {
    std::uint64_t minTableBytes = std::uint64_t{64} * 1024;
    std::uint64_t bytes = 0;
    bool holds(std::uint64_t tableBytes) const { return tableBytes >= minTableBytes; }
};

// A Call's or Reply's payload as it arrives.
class PayloadSource {
public:
    // Appends the next `size` bytes of the payload to `payload`; false when they do not come.
    virtual bool take(Buffer &payload, std::size_t size) = 0;
    // Takes the next rowLength * rowCount bytes, the rows of the frame's table `index` among
    // those whose rows travel apart, wherever it keeps them; false when they do not come.
    virtual bool takeRows(std::size_t index, std::string_view name, std::uint32_t rowLength,
                          std::uint32_t rowCount) = 0;

protected:
    ~PayloadSource() = default;
};

// Receives a Call's or Reply's payload of `length` bytes: the rows of the tables `apart` holds
// through takeRows, once their size is checked against what is left of the frame, everything
// else into `payload`, which then decodes with `apart` (its bytes counted here). False with
// `error` set for a frame that does not fit, with `error` empty when the source failed.
bool receiveRowsApart(FrameType type, std::uint32_t length, PayloadSource &source, Buffer &payload,
                      RowsApart &apart, std::string &error);

bool decodeHello(const std::uint8_t *payload, std::size_t size,
                 std::vector<std::string_view> &texts, std::string &error);
// With `apart`, the payload is one receiveRowsApart took, without the rows that travelled
// apart; their tables' `rows` are null.
bool decodeCall(const std::uint8_t *payload, std::size_t size, Call &call, std::string &error,
                const RowsApart *apart = nullptr);
bool decodeReply(const std::uint8_t *payload, std::size_t size, Reply &reply, std::string &error,
                 const RowsApart *apart = nullptr);
bool decodeUnit(const std::uint8_t *payload, std::size_t size, Unit &unit, std::string &error);
bool decodeUnitReply(const std::uint8_t *payload, std::size_t size, UnitReply &reply,
                     std::string &error);
// Whether a queue name can travel: 1 to kMaxName printable characters without blanks.
bool validQueueName(std::string_view queue);
// An InterfaceRequest's function name.
bool decodeName(const std::uint8_t *payload, std::size_t size, std::string_view &name,
                std::string &error);
// An InterfaceReply: the interface when found, else the message. Beyond the bounds of every
// frame, an interface names each parameter, field and exception once, and each field lies
// inside its parameter.
bool decodeInterfaceReply(const std::uint8_t *payload, std::size_t size, InterfaceStatus &status,
                          FunctionInterface &found, std::string &message, std::string &error);
// Whether an interface can be sent as it is; the reason when not. Installing one checks this,
// so that every interface a server sends decodes.
bool validInterface(const FunctionInterface &interface, std::string &reason);
// Writes a found interface's part of an InterfaceReply (after the status).
void writeInterface(class Writer &out, const FunctionInterface &interface);
// Confirm carries a transaction ID, Abort a reason: one text each.
bool decodeText(const std::uint8_t *payload, std::size_t size, std::size_t minLength,
                std::size_t maxLength, std::string_view &text, std::string &error);

// Puts values in the wire's encoding into room made for them, such as a Writer's reserve of
// a group of writes whose size is known: one growth of the frame for the group.
class Cursor {
public:
    explicit Cursor(std::uint8_t *at) : at_(at) {}

    void u8(std::uint8_t value) { *at_++ = value; }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) at_[i] = static_cast<std::uint8_t>(value >> (8 * i));
        at_ += 4;
    }
    void name(std::string_view text) {  // caller checked 1..kMaxName
        u8(static_cast<std::uint8_t>(text.size()));
        bytes(text.data(), text.size());
    }
    void text(std::string_view text) {  // caller checked the bound
        u8(static_cast<std::uint8_t>(text.size() & 0xff));
        u8(static_cast<std::uint8_t>(text.size() >> 8));
        bytes(text.data(), text.size());
    }
    void bytes(const void *data, std::size_t size) {
        if (size > 0) std::memcpy(at_, data, size);
        at_ += size;
    }

private:
    std::uint8_t *at_;
};

// Builds one frame in a buffer that is reused from frame to frame.
class Writer {
public:
    explicit Writer(Buffer &buffer) : buffer_(buffer) {}
    explicit Writer(OutFrame &frame) : buffer_(frame.bytes), spliced_(&frame.spliced) {}

    void begin(FrameType type);
    // Writes the payload length into the header; false when the payload is above `maxPayload`.
    bool finish(std::uint32_t maxPayload);

    // The small writes are inline: a frame is made of a few dozen of them.
    void u8(std::uint8_t value) { buffer_.push_back(value); }
    void u32(std::uint32_t value) { Cursor(reserve(4)).u32(value); }
    void u64(std::uint64_t value);
    // Places the count of a list written later; patch() fills it in.
    std::size_t placeholder() {
        const std::size_t position = buffer_.size();
        u32(0);
        return position;
    }
    void patch(std::size_t position, std::uint32_t value) {
        Cursor(buffer_.data() + position).u32(value);
    }
    void name(std::string_view text) { Cursor(reserve(1 + text.size())).name(text); }
    void text(std::string_view text) { Cursor(reserve(2 + text.size())).text(text); }
    void bytes(const void *data, std::size_t size) {
        if (size > 0) Cursor(reserve(size)).bytes(data, size);
    }
    // Bytes that an OutFrame sends from where they lie, which stay as they are until it is
    // sent; copied into a plain buffer, and when they are few.
    void external(const void *data, std::size_t size);
    // Room for `size` bytes that the caller fills in place.
    std::uint8_t *reserve(std::size_t size) {
        const std::size_t position = buffer_.size();
        buffer_.resize(position + size);
        return buffer_.data() + position;
    }

private:
    Buffer &buffer_;
    std::vector<Spliced> *spliced_ = nullptr;
};

}  // namespace rfc32::wire
