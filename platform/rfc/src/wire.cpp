/*
 * Encodes and decodes the protocol's frames: a fixed header, then a payload of little-endian
 * numbers, names with a one-byte length and texts with a two-byte length. Every decoder reads
 * through a Reader whose first failure sticks, and ends with complete(), which refuses unread
 * bytes. A table's rows may travel apart from the payload. receiveRowsApart walks an arriving Call
 * or Reply with ApartReader, gives those rows to the source and adds their size to RowsApart.
 * decodeCall and decodeReply, handed that RowsApart, then expect those rows missing from the
 * payload. Writer builds frames, splicing large external blocks in rather than copying them.
 */
#include "wire.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace rfc32::wire {
namespace {

// Reads a payload front to back. The first failure sets the error and every later read fails,
// so a decoder checks once at the end of a group of reads.
class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size, std::string &error)
        : data_(data), left_(size), error_(error) {}

    bool ok() const { return ok_; }
    std::size_t left() const { return left_; }

    // Only the first failure's text is kept. left_ drops to 0, so left() reports nothing more to
    // read.
    bool fail(const char *what) {
        if (ok_) error_ = what;
        ok_ = false;
        left_ = 0;
        return false;
    }

    std::uint8_t u8() {
        if (!need(1, "frame ends inside a number")) return 0;
        const std::uint8_t value = data_[0];
        skip(1);
        return value;
    }
    std::uint16_t u16() {
        if (!need(2, "frame ends inside a number")) return 0;
        // Low byte first: the bytes 0x34 0x12 give 0x1234.
        const auto value = static_cast<std::uint16_t>(data_[0] | data_[1] << 8);
        skip(2);
        return value;
    }
    std::uint32_t u32() {
        if (!need(4, "frame ends inside a number")) return 0;
        const std::uint32_t value =
            static_cast<std::uint32_t>(data_[0]) | static_cast<std::uint32_t>(data_[1]) << 8 |
            static_cast<std::uint32_t>(data_[2]) << 16 | static_cast<std::uint32_t>(data_[3]) << 24;
        skip(4);
        return value;
    }
    // The low word is read in its own statement so that it is read first. Both calls in one
    // expression would leave their order unspecified.
    std::uint64_t u64() {
        const std::uint64_t low = u32();
        return low | std::uint64_t{u32()} << 32;
    }
    // The view points into the caller's payload, so it is valid only as long as that payload
    // lives.
    std::string_view bytes(std::size_t size, const char *what) {
        if (!need(size, what)) return {};
        std::string_view view(reinterpret_cast<const char *>(data_), size);
        skip(size);
        return view;
    }
    std::string_view name(const char *what) {
        const std::size_t size = u8();
        // Name lengths run from 1 to kMaxName. The test runs only after a good length byte, so a
        // failed read is not reported a second time.
        if (ok_ && (size == 0 || size > kMaxName)) {
            fail(what);
            return {};
        }
        return bytes(size, what);
    }
    std::string_view text(std::size_t minLength, std::size_t maxLength, const char *what) {
        const std::size_t size = u16();
        if (ok_ && (size < minLength || size > maxLength)) {
            fail(what);
            return {};
        }
        return bytes(size, what);
    }
    // A count of items of at least `minItemSize` bytes each: more than the payload can hold is
    // refused before anything is reserved for them.
    std::uint32_t count(std::size_t minItemSize, const char *what) {
        const std::uint32_t value = u32();
        // This bounds the count by what is left. With 25 bytes left and items of at least 10
        // bytes, a count of 3 fails, so a claimed count of four billion never reaches reserve().
        if (ok_ && value > left_ / minItemSize) fail(what);
        return ok_ ? value : 0;
    }

private:
    // A failed reader never touches data_ again.
    bool need(std::size_t size, const char *what) {
        if (!ok_) return false;
        if (size > left_) return fail(what);
        return true;
    }
    void skip(std::size_t size) {
        data_ += size;
        left_ -= size;
    }

    const std::uint8_t *data_;
    std::size_t left_;
    std::string &error_;
    bool ok_ = true;
};

// The smallest parameter is 10 bytes: a name length byte and one name byte (the 2), then a type
// and a value length of 4 bytes each.
constexpr std::size_t kMinParameterSize = 2 + 4 + 4;
// The smallest table is 10 bytes as well: a name length byte, one name byte, then a row length and
// a row count of 4 bytes each.
constexpr std::size_t kMinTableSize = 2 + 4 + 4;

// Parameter values are views into the payload, not copies. The loop stops at the first failure;
// the parameter read last is still pushed, but false is returned.
bool readParameters(Reader &in, std::vector<Parameter> &parameters) {
    const std::uint32_t count = in.count(kMinParameterSize, "parameter count does not fit");
    parameters.clear();
    parameters.reserve(count);
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        Parameter parameter;
        parameter.name = in.name("parameter name does not fit");
        parameter.type = in.u32();
        const std::uint32_t length = in.u32();
        parameter.value = in.bytes(length, "parameter value does not fit");
        parameters.push_back(parameter);
    }
    return in.ok();
}

// Rows received apart are not in the payload: their sizes are taken from the bytes that
// travelled apart, which they must use up.
bool readTables(Reader &in, std::vector<Table> &tables, const RowsApart *apart) {
    // The total that travelled apart. Every table whose size apart->holds accepts takes its bytes
    // from this total.
    std::uint64_t apartLeft = apart ? apart->bytes : 0;
    const std::uint32_t count = in.count(kMinTableSize, "table count does not fit");
    tables.clear();
    tables.reserve(count);
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        Table table;
        table.name = in.name("table name does not fit");
        table.rowLength = in.u32();
        table.rowCount = in.u32();
        if (in.ok() && table.rowLength == 0) return in.fail("table row length is 0");
        // The product is taken in 64 bits: 65536 rows of 65536 bytes make 2^32, which would wrap
        // to 0 in 32 bits.
        const std::uint64_t size = std::uint64_t{table.rowLength} * table.rowCount;
        if (in.ok() && apart && apart->holds(size)) {
            if (size > apartLeft) return in.fail("table rows do not fit");
            apartLeft -= size;
            // A null rows pointer marks rows that travelled apart. table_wire.cpp's readTables
            // relies on this, together with apart.
            table.rows = nullptr;
        } else {
            // size is compared to what is left before it is narrowed to size_t, so a 32-bit size_t
            // cannot cut it down.
            if (in.ok() && size > in.left()) return in.fail("table rows do not fit");
            table.rows = reinterpret_cast<const std::uint8_t *>(
                in.bytes(static_cast<std::size_t>(size), "table rows do not fit").data());
        }
        tables.push_back(table);
    }
    // Every byte that travelled apart must belong to a table of the frame.
    if (in.ok() && apartLeft != 0) return in.fail("rows apart from no table");
    return in.ok();
}

// Walks a Call or Reply as it arrives, as far as its tables: what a decoder reads later is taken
// into the payload, each table's rows that travel apart go to the source's takeRows.
class ApartReader {
public:
    // left_ starts as the frame's payload length and counts down as bytes are taken or sent apart.
    ApartReader(PayloadSource &source, Buffer &payload, std::uint32_t length, RowsApart &apart,
                std::string &error)
        : source_(source), payload_(payload), left_(length), apart_(apart), error_(error) {}

    bool ok() const { return ok_; }

    bool fail(const char *what) {
        if (ok_) error_ = what;
        ok_ = false;
        return false;
    }
    // A failure of the source sets no text of its own here.
    bool take(std::size_t size, const char *what) {
        if (!ok_) return false;
        if (size > left_) return fail(what);
        left_ -= size;
        if (!source_.take(payload_, size)) ok_ = false;
        return ok_;
    }
    // Everything up to the end of the frame; a decoder finds what does not belong.
    void rest() { take(left_, "frame ends early"); }
    // The number's bytes are first appended to the payload, then read back from its end, low byte
    // first. For 0x34 0x12, i = 2 gives 0x12, then i = 1 gives 0x12 << 8 | 0x34 = 0x1234.
    std::uint32_t number(std::size_t size) {
        if (!take(size, "frame ends inside a number")) return 0;
        std::uint32_t value = 0;
        for (std::size_t i = size; i > 0; --i)
            value = value << 8 | payload_[payload_.size() - size + i - 1];
        return value;
    }
    // A name of 1..kMaxName bytes; its length.
    std::size_t name(const char *what) {
        const std::size_t size = number(1);
        if (ok_ && (size == 0 || size > kMaxName)) fail(what);
        // After a failure take() does nothing, so 0 is returned.
        return take(size, what) ? size : 0;
    }
    void text(const char *what) { take(number(2), what); }
    // The layout matches readParameters: name, a 4-byte type, then a 4-byte length and that many
    // value bytes.
    void parameters() {
        const std::uint32_t count = number(4);
        for (std::uint32_t i = 0; i < count && ok_; ++i) {
            name("parameter name does not fit");
            number(4);
            take(number(4), "parameter value does not fit");
        }
    }
    void tables() {
        const std::uint32_t count = number(4);
        // Counts only the tables whose rows go apart. attachApartRows in table_wire.cpp hands out
        // rowsApartIn in the same order.
        std::size_t apartIndex = 0;
        for (std::uint32_t i = 0; i < count && ok_; ++i) {
            const std::size_t nameSize = name("table name does not fit");
            const std::uint32_t rowLength = number(4);
            const std::uint32_t rowCount = number(4);
            // The payload now ends with the name, the row length and the row count, so the name
            // starts 8 + nameSize bytes before its end.
            if (!ok_) return;
            // Viewed only now: taking more bytes may move the payload.
            const std::string_view name(
                reinterpret_cast<const char *>(payload_.data() + payload_.size() - 8 - nameSize),
                nameSize);
            if (rowLength == 0) {
                fail("table row length is 0");
                return;
            }
            const std::uint64_t size = std::uint64_t{rowLength} * rowCount;
            // Rows that do not travel apart enter the payload like any other bytes.
            if (!apart_.holds(size)) {
                take(static_cast<std::size_t>(size), "table rows do not fit");
                continue;
            }
            if (size > left_) {
                fail("table rows do not fit");
                return;
            }
            // The rows count against the frame's length but never enter the payload. Their size is
            // added to apart_.bytes, which readTables must later use up exactly.
            left_ -= static_cast<std::size_t>(size);
            apart_.bytes += size;
            if (!source_.takeRows(apartIndex++, name, rowLength, rowCount)) ok_ = false;
        }
    }

private:
    PayloadSource &source_;
    Buffer &payload_;
    std::size_t left_;
    RowsApart &apart_;
    std::string &error_;
    bool ok_ = true;
};

// A field is at least 15 bytes: 2 for a one-byte name with its length, 4 each for type, offset and
// length, and 1 for decimals.
constexpr std::size_t kMinFieldSize = 2 + 4 + 4 + 4 + 1;
// An interface parameter is at least 17 bytes: direction, a name of 2 or more bytes, type, length,
// decimals, the optional flag and a field count.
constexpr std::size_t kMinInterfaceParameterSize = 1 + 2 + 4 + 4 + 1 + 1 + 4;

// The RFC type numbers an interface may use, with the length a value of the type always has
// (0: any length within `maxLength`).
constexpr std::uint32_t kItab = 5, kStructure = 17;
struct TypeLength {
    std::uint32_t type, fixed, maxLength;
};
// kItab and kStructure are left out of the list, so scalarProblem refuses them: a field can be
// neither a table nor a structure.
constexpr TypeLength kTypeLengths[] = {
    {0, 0, UINT32_MAX},  // CHAR
    {1, 8, 8},           // DATE
    {2, 0, 16},          // BCD
    {3, 6, 6},           // TIME
    {4, 0, UINT32_MAX},  // BYTE
    {6, 0, UINT32_MAX},  // NUM
    {7, 8, 8},           // FLOAT
    {8, 4, 4},           // INT
    {9, 2, 2},           // INT2
    {10, 1, 1},          // INT1
};

// Why a scalar of this type and length cannot be declared; null when it can.
const char *scalarProblem(std::uint32_t type, std::uint32_t length) {
    for (const TypeLength &t : kTypeLengths) {
        if (t.type != type) continue;
        // A fixed length must match exactly; any other length must be 1..maxLength. DATE with 8
        // passes and with 10 fails; BCD with 17 fails; CHAR with 0 fails.
        if (t.fixed != 0 ? length != t.fixed : length == 0 || length > t.maxLength) {
            return "has a length its type cannot have";
        }
        return nullptr;
    }
    return "has a type an interface cannot declare";
}

// Why the parameter cannot be declared; empty when it can.
std::string parameterProblem(const InterfaceParameter &p) {
    const bool table = p.direction == Direction::Table;
    if (p.decimals > kMaxDecimals) return "has more than 31 decimals";
    // A table direction must come with the table type, and the table type only with a table
    // direction.
    if (table != (p.type == kItab)) return "is a table but not of the table type, or the reverse";
    if (table || p.type == kStructure) {
        if (p.length == 0) return "has a row or structure length of 0";
        // A structure needs at least one field; a table may declare none.
        if (p.type == kStructure && p.fields.empty()) return "is a structure without fields";
        if (p.fields.size() > kMaxInterfaceFields) return "has too many fields";
        // These views point into p.fields, which does not change while the set is in use.
        std::set<std::string_view> names;
        for (const InterfaceField &f : p.fields) {
            if (f.name.empty() || f.name.size() > kMaxName)
                return "has a field name that does not fit";
            if (!names.insert(f.name).second) return "names field " + f.name + " twice";
            if (f.decimals > kMaxDecimals) return "has a field with more than 31 decimals";
            if (const char *problem = scalarProblem(f.type, f.length)) {
                return "has field " + f.name + " that " + problem;
            }
            // The sum is taken in 64 bits so that a large offset cannot wrap. A field at offset 8
            // of length 4 in a parameter of length 10 ends at 12, past the length, and is refused.
            if (std::uint64_t{f.offset} + f.length > p.length) {
                return "has field " + f.name + " outside its length";
            }
        }
        return {};
    }
    // Scalars may not carry fields.
    if (!p.fields.empty()) return "has fields but is no structure or table";
    if (const char *problem = scalarProblem(p.type, p.length)) return problem;
    return {};
}

constexpr std::size_t kMinUnitCallSize = 2 + 4 + 4;

// A call as a unit carries it: a Call's encoding without its transaction ID.
void readUnitCall(Reader &in, Call &call) {
    call.function = in.name("unit call's function name does not fit");
    call.transactionId = {};
    readParameters(in, call.parameters);
    readTables(in, call.tables, nullptr);
}

// Every decoder ends here, so trailing bytes fail the frame.
bool complete(Reader &in) {
    if (in.ok() && in.left() != 0) in.fail("frame has bytes past its end");
    return in.ok();
}

}  // namespace

const char *frameTypeName(FrameType type) {
    switch (type) {
    case FrameType::Hello: return "Hello";
    case FrameType::HelloReply: return "HelloReply";
    case FrameType::Call: return "Call";
    case FrameType::Reply: return "Reply";
    case FrameType::Confirm: return "Confirm";
    case FrameType::ConfirmReply: return "ConfirmReply";
    case FrameType::Close: return "Close";
    case FrameType::Abort: return "Abort";
    case FrameType::InterfaceRequest: return "InterfaceRequest";
    case FrameType::InterfaceReply: return "InterfaceReply";
    case FrameType::UnitRequest: return "UnitRequest";
    case FrameType::UnitReply: return "UnitReply";
    }
    return "unknown";
}

bool knownFrameType(std::uint8_t type) {
    // This relies on the frame types being numbered without gaps from Hello to UnitReply.
    return type >= static_cast<std::uint8_t>(FrameType::Hello) &&
           type <= static_cast<std::uint8_t>(FrameType::UnitReply);
}

bool decodeHeader(const std::uint8_t *bytes, std::uint32_t maxPayload, Header &header,
                  std::string &error) {
    // All four header fields are read before any is checked. header.length is set even when the
    // header is then refused; header.type only on success.
    Reader in(bytes, kHeaderSize, error);
    const std::uint8_t version = in.u8();
    const std::uint8_t type = in.u8();
    const std::uint16_t reserved = in.u16();
    header.length = in.u32();
    if (version != kVersion) return in.fail("frame of an unknown protocol version");
    if (!knownFrameType(type)) return in.fail("frame of an unknown type");
    if (reserved != 0) return in.fail("frame header has reserved bits set");
    if (header.length > maxPayload) return in.fail("frame longer than the configured maximum");
    header.type = static_cast<FrameType>(type);
    return true;
}

bool decodeHello(const std::uint8_t *payload, std::size_t size,
                 std::vector<std::string_view> &texts, std::string &error) {
    Reader in(payload, size, error);
    const std::size_t count = in.u8();
    // One count byte, then at most kMaxHelloTexts texts of 0..kMaxName bytes each, viewed in the
    // payload.
    if (in.ok() && count > kMaxHelloTexts) return in.fail("too many attributes");
    texts.clear();
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
        texts.push_back(in.text(0, kMaxName, "attribute does not fit"));
    }
    return complete(in);
}

bool receiveRowsApart(FrameType type, std::uint32_t length, PayloadSource &source, Buffer &payload,
                      RowsApart &apart, std::string &error) {
    // Both are reset for each frame, so apart.bytes counts only this frame's rows.
    payload.clear();
    apart.bytes = 0;
    ApartReader in(source, payload, length, apart, error);
    // Only a Call has the function name and transaction ID ahead of its parameters. A Reply's
    // status and texts, after its tables, are taken by rest().
    if (type == FrameType::Call) {
        in.name("function name does not fit");
        in.text("transaction ID does not fit");
    }
    in.parameters();
    in.tables();
    in.rest();
    return in.ok();
}

bool decodeCall(const std::uint8_t *payload, std::size_t size, Call &call, std::string &error,
                const RowsApart *apart) {
    Reader in(payload, size, error);
    call.function = in.name("function name does not fit");
    // The transaction ID may be empty.
    call.transactionId = in.text(0, kMaxTransactionId, "transaction ID does not fit");
    readParameters(in, call.parameters);
    readTables(in, call.tables, apart);
    return complete(in);
}

bool decodeReply(const std::uint8_t *payload, std::size_t size, Reply &reply, std::string &error,
                 const RowsApart *apart) {
    Reader in(payload, size, error);
    readParameters(in, reply.parameters);
    readTables(in, reply.tables, apart);
    const std::uint8_t status = in.u8();
    // Statuses above Exception are refused.
    if (in.ok() && status > static_cast<std::uint8_t>(ReplyStatus::Exception)) {
        return in.fail("reply of an unknown status");
    }
    reply.status = static_cast<ReplyStatus>(status);
    reply.key = in.text(0, kMaxKey, "reply key does not fit");
    reply.message = in.text(0, kMaxMessage, "reply message does not fit");
    return complete(in);
}

bool validQueueName(std::string_view queue) {
    // Only characters 0x21..0x7E pass, so blanks, control characters and bytes above 126 are
    // refused.
    return !queue.empty() && queue.size() <= kMaxName &&
           std::all_of(queue.begin(), queue.end(), [](char c) { return c > ' ' && c < 127; });
}

bool decodeUnit(const std::uint8_t *payload, std::size_t size, Unit &unit, std::string &error) {
    Reader in(payload, size, error);
    // A unit's transaction ID needs at least one character. An empty queue name passes, but any
    // other must pass validQueueName.
    unit.transactionId = in.text(1, kMaxTransactionId, "unit's transaction ID does not fit");
    unit.queue = in.text(0, kMaxName, "unit's queue name does not fit");
    if (in.ok() && !unit.queue.empty() && !validQueueName(unit.queue)) {
        return in.fail("unit's queue name has blanks or unprintable characters");
    }
    unit.sequence = in.u64();
    // count() bounds the calls by the payload first, so the resize below never trusts a larger
    // number.
    const std::uint32_t calls = in.count(kMinUnitCallSize, "unit's call count does not fit");
    if (in.ok() && (calls == 0 || calls > kMaxUnitCalls)) {
        return in.fail("a unit holds 1 to 1000 calls");
    }
    unit.calls.resize(calls);
    for (Call &call : unit.calls) {
        readUnitCall(in, call);
        // Decoding stops at the first call that fails.
        if (!in.ok()) return false;
    }
    return complete(in);
}

bool decodeUnitReply(const std::uint8_t *payload, std::size_t size, UnitReply &reply,
                     std::string &error) {
    Reader in(payload, size, error);
    const std::uint8_t status = in.u8();
    if (in.ok() && status > static_cast<std::uint8_t>(ReplyStatus::Exception)) {
        return in.fail("unit reply of an unknown status");
    }
    reply.status = static_cast<ReplyStatus>(status);
    reply.failedCall = in.u32();
    // failedCall runs from 0 to kMaxUnitCalls.
    if (in.ok() && reply.failedCall > kMaxUnitCalls) {
        return in.fail("unit reply names a call past the most a unit holds");
    }
    reply.key = in.text(0, kMaxKey, "unit reply key does not fit");
    reply.message = in.text(0, kMaxMessage, "unit reply message does not fit");
    return complete(in);
}

bool decodeName(const std::uint8_t *payload, std::size_t size, std::string_view &name,
                std::string &error) {
    Reader in(payload, size, error);
    name = in.name("function name does not fit");
    return complete(in);
}

// Parameter names must be unique, and so must exception keys. The set is cleared between the two
// checks, so a parameter and an exception may share a name.
bool validInterface(const FunctionInterface &interface, std::string &reason) {
    if (interface.parameters.size() > kMaxInterfaceParameters) {
        reason = "the interface has more than 1024 parameters";
        return false;
    }
    if (interface.exceptions.size() > kMaxInterfaceExceptions) {
        reason = "the interface has more than 256 exceptions";
        return false;
    }
    std::set<std::string_view> names;
    for (const InterfaceParameter &p : interface.parameters) {
        if (p.name.empty() || p.name.size() > kMaxName) {
            reason = "a parameter name is empty or longer than 64 characters";
            return false;
        }
        // A repeated name is reported before the parameter's own problems.
        std::string problem = names.insert(p.name).second ? parameterProblem(p) : "is named twice";
        if (!problem.empty()) {
            reason = "parameter " + p.name + " " + problem;
            return false;
        }
    }
    names.clear();
    for (const std::string &key : interface.exceptions) {
        if (key.empty() || key.size() > kMaxKey) {
            reason = "an exception name is empty or longer than 32 characters";
            return false;
        }
        if (!names.insert(key).second) {
            reason = "exception " + key + " is named twice";
            return false;
        }
    }
    return true;
}

bool decodeInterfaceReply(const std::uint8_t *payload, std::size_t size, InterfaceStatus &status,
                          FunctionInterface &found, std::string &message, std::string &error) {
    Reader in(payload, size, error);
    const std::uint8_t code = in.u8();
    if (in.ok() && code > static_cast<std::uint8_t>(InterfaceStatus::NotSupported)) {
        return in.fail("interface reply of an unknown status");
    }
    status = static_cast<InterfaceStatus>(code);
    // found and message are reset first, so no result from an earlier call remains.
    found = {};
    message.clear();
    // Every status but Found carries only a message.
    if (status != InterfaceStatus::Found) {
        message = in.text(0, kMaxMessage, "interface reply message does not fit");
        return complete(in);
    }
    const std::uint32_t parameters =
        in.count(kMinInterfaceParameterSize, "interface parameter count does not fit");
    // Counts are bounded twice: by the payload in count(), then by the interface limits.
    if (parameters > kMaxInterfaceParameters) return in.fail("interface has too many parameters");
    found.parameters.resize(parameters);
    for (InterfaceParameter &p : found.parameters) {
        const std::uint8_t direction = in.u8();
        if (in.ok() && direction > static_cast<std::uint8_t>(Direction::Table)) {
            return in.fail("interface parameter of an unknown direction");
        }
        p.direction = static_cast<Direction>(direction);
        p.name = in.name("interface parameter name does not fit");
        p.type = in.u32();
        p.length = in.u32();
        p.decimals = in.u8();
        const std::uint8_t optional = in.u8();
        if (in.ok() && optional > 1)
            return in.fail("interface parameter optional flag is not 0 or 1");
        p.optional = optional == 1;
        const std::uint32_t fields = in.count(kMinFieldSize, "interface field count does not fit");
        if (fields > kMaxInterfaceFields) return in.fail("interface parameter has too many fields");
        p.fields.resize(fields);
        for (InterfaceField &f : p.fields) {
            f.name = in.name("interface field name does not fit");
            f.type = in.u32();
            f.offset = in.u32();
            f.length = in.u32();
            f.decimals = in.u8();
        }
        // Stops at the first parameter that fails.
        if (!in.ok()) return false;
    }
    // An exception key is at least 2 bytes: its length byte and one character.
    const std::uint32_t exceptions = in.count(2, "interface exception count does not fit");
    if (exceptions > kMaxInterfaceExceptions) return in.fail("interface has too many exceptions");
    found.exceptions.resize(exceptions);
    for (std::string &key : found.exceptions)
        key = in.name("interface exception name does not fit");
    if (!complete(in)) return false;
    std::string reason;
    // Only a completely read reply reaches validation.
    if (!validInterface(found, reason)) return in.fail(("interface refused: " + reason).c_str());
    return true;
}

// Writes the layout decodeInterfaceReply reads after its status byte, field for field. Decimals
// travel as one byte each.
void writeInterface(Writer &out, const FunctionInterface &interface) {
    out.u32(static_cast<std::uint32_t>(interface.parameters.size()));
    for (const InterfaceParameter &p : interface.parameters) {
        out.u8(static_cast<std::uint8_t>(p.direction));
        out.name(p.name);
        out.u32(p.type);
        out.u32(p.length);
        out.u8(static_cast<std::uint8_t>(p.decimals));
        out.u8(p.optional ? 1 : 0);
        out.u32(static_cast<std::uint32_t>(p.fields.size()));
        for (const InterfaceField &f : p.fields) {
            out.name(f.name);
            out.u32(f.type);
            out.u32(f.offset);
            out.u32(f.length);
            out.u8(static_cast<std::uint8_t>(f.decimals));
        }
    }
    out.u32(static_cast<std::uint32_t>(interface.exceptions.size()));
    for (const std::string &key : interface.exceptions) out.name(key);
}

bool decodeText(const std::uint8_t *payload, std::size_t size, std::size_t minLength,
                std::size_t maxLength, std::string_view &text, std::string &error) {
    Reader in(payload, size, error);
    // The whole payload must be this one text.
    text = in.text(minLength, maxLength, "text does not fit");
    return complete(in);
}

void Writer::begin(FrameType type) {
    buffer_.resize(kHeaderSize);
    if (spliced_) spliced_->clear();
    // Only the version and type are given; the reserved bits and the length stay 0 until finish().
    const std::uint8_t header[kHeaderSize] = {kVersion, static_cast<std::uint8_t>(type)};
    std::memcpy(buffer_.data(), header, kHeaderSize);
}

// The length counts the buffer past the header plus every spliced block. Over maxPayload, false is
// returned and the length field stays 0.
bool Writer::finish(std::uint32_t maxPayload) {
    std::size_t length = buffer_.size() - kHeaderSize;
    if (spliced_) {
        for (const Spliced &s : *spliced_) length += s.size;
    }
    if (length > maxPayload) return false;
    // The payload length is written at byte 4 of the header.
    patch(4, static_cast<std::uint32_t>(length));
    return true;
}

void Writer::u64(std::uint64_t value) {
    // Low word first, as Reader::u64 reads it.
    u32(static_cast<std::uint32_t>(value));
    u32(static_cast<std::uint32_t>(value >> 32));
}

void Writer::external(const void *data, std::size_t size) {
    // Below this, a copy costs less than one more piece for the socket to gather.
    constexpr std::size_t kMinSpliced = 4096;
    if (!spliced_ || size < kMinSpliced) return bytes(data, size);
    // The block is recorded with the buffer offset it follows, so it is sent at that point, and
    // its memory must stay unchanged until the frame is sent. Without a splice list, or under 4096
    // bytes, it is copied.
    spliced_->push_back({buffer_.size(), static_cast<const std::uint8_t *>(data), size});
}

}  // namespace rfc32::wire
