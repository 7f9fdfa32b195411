#include "wire.h"

#include <cstring>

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
    std::string_view bytes(std::size_t size, const char *what) {
        if (!need(size, what)) return {};
        std::string_view view(reinterpret_cast<const char *>(data_), size);
        skip(size);
        return view;
    }
    std::string_view name(const char *what) {
        const std::size_t size = u8();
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
        if (ok_ && value > left_ / minItemSize) fail(what);
        return ok_ ? value : 0;
    }

private:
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

constexpr std::size_t kMinParameterSize = 2 + 4 + 4;
constexpr std::size_t kMinTableSize = 2 + 4 + 4;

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

bool readTables(Reader &in, std::vector<Table> &tables) {
    const std::uint32_t count = in.count(kMinTableSize, "table count does not fit");
    tables.clear();
    tables.reserve(count);
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        Table table;
        table.name = in.name("table name does not fit");
        table.rowLength = in.u32();
        table.rowCount = in.u32();
        if (in.ok() && table.rowLength == 0) return in.fail("table row length is 0");
        const std::uint64_t size = std::uint64_t{table.rowLength} * table.rowCount;
        if (in.ok() && size > in.left()) return in.fail("table rows do not fit");
        table.rows = reinterpret_cast<const std::uint8_t *>(
            in.bytes(static_cast<std::size_t>(size), "table rows do not fit").data());
        tables.push_back(table);
    }
    return in.ok();
}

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
    }
    return "unknown";
}

bool decodeHeader(const std::uint8_t *bytes, std::uint32_t maxPayload, Header &header,
                  std::string &error) {
    Reader in(bytes, kHeaderSize, error);
    const std::uint8_t version = in.u8();
    const std::uint8_t type = in.u8();
    const std::uint16_t reserved = in.u16();
    header.length = in.u32();
    if (version != kVersion) return in.fail("frame of an unknown protocol version");
    if (type < static_cast<std::uint8_t>(FrameType::Hello) ||
        type > static_cast<std::uint8_t>(FrameType::Abort)) {
        return in.fail("frame of an unknown type");
    }
    if (reserved != 0) return in.fail("frame header has reserved bits set");
    if (header.length > maxPayload) return in.fail("frame longer than the configured maximum");
    header.type = static_cast<FrameType>(type);
    return true;
}

bool decodeHello(const std::uint8_t *payload, std::size_t size,
                 std::vector<std::string_view> &texts, std::string &error) {
    Reader in(payload, size, error);
    const std::size_t count = in.u8();
    if (in.ok() && count > kMaxHelloTexts) return in.fail("too many attributes");
    texts.clear();
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
        texts.push_back(in.text(0, kMaxName, "attribute does not fit"));
    }
    return complete(in);
}

bool decodeCall(const std::uint8_t *payload, std::size_t size, Call &call, std::string &error) {
    Reader in(payload, size, error);
    call.function = in.name("function name does not fit");
    call.transactionId = in.text(0, kMaxTransactionId, "transaction ID does not fit");
    readParameters(in, call.parameters);
    readTables(in, call.tables);
    return complete(in);
}

bool decodeReply(const std::uint8_t *payload, std::size_t size, Reply &reply, std::string &error) {
    Reader in(payload, size, error);
    readParameters(in, reply.parameters);
    readTables(in, reply.tables);
    const std::uint8_t status = in.u8();
    if (in.ok() && status > static_cast<std::uint8_t>(ReplyStatus::Exception)) {
        return in.fail("reply of an unknown status");
    }
    reply.status = static_cast<ReplyStatus>(status);
    reply.key = in.text(0, kMaxKey, "reply key does not fit");
    reply.message = in.text(0, kMaxMessage, "reply message does not fit");
    return complete(in);
}

bool decodeText(const std::uint8_t *payload, std::size_t size, std::size_t minLength,
                std::size_t maxLength, std::string_view &text, std::string &error) {
    Reader in(payload, size, error);
    text = in.text(minLength, maxLength, "text does not fit");
    return complete(in);
}

void Writer::begin(FrameType type) {
    buffer_.resize(kHeaderSize);
    const std::uint8_t header[kHeaderSize] = {kVersion, static_cast<std::uint8_t>(type)};
    std::memcpy(buffer_.data(), header, kHeaderSize);
}

bool Writer::finish(std::uint32_t maxPayload) {
    const std::size_t length = buffer_.size() - kHeaderSize;
    if (length > maxPayload) return false;
    patch(4, static_cast<std::uint32_t>(length));
    return true;
}

void Writer::u32(std::uint32_t value) {
    std::uint8_t *out = reserve(4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::size_t Writer::placeholder() {
    const std::size_t position = buffer_.size();
    u32(0);
    return position;
}

void Writer::patch(std::size_t position, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) buffer_[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Writer::name(std::string_view text) {
    u8(static_cast<std::uint8_t>(text.size()));
    bytes(text.data(), text.size());
}

void Writer::text(std::string_view text) {
    u8(static_cast<std::uint8_t>(text.size() & 0xff));
    u8(static_cast<std::uint8_t>(text.size() >> 8));
    bytes(text.data(), text.size());
}

void Writer::bytes(const void *data, std::size_t size) {
    if (size > 0) std::memcpy(reserve(size), data, size);
}

std::uint8_t *Writer::reserve(std::size_t size) {
    const std::size_t position = buffer_.size();
    buffer_.resize(position + size);
    return buffer_.data() + position;
}

}  // namespace rfc32::wire
