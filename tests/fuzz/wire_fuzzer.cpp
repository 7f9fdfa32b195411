// libFuzzer target for the RFC layer's frame decoders: whatever arrives, a decoder either
// refuses it or gives views that lie inside the payload, and never reads past it. An interface
// it takes is one this side could send; an interface, a unit and a unit reply it takes write
// back to the very bytes they came from. A Call or Reply received with its tables' rows apart
// is taken or refused as the whole payload is, and decodes to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wire.h"

using namespace rfc32::wire;

namespace {

// Aborts when a non-empty view begins before the payload or ends past its last byte; an empty view
// reads nothing, so it is accepted wherever it points.
void inside(std::string_view view, const std::uint8_t *data, std::size_t size) {
    const auto *begin = reinterpret_cast<const std::uint8_t *>(view.data());
    if (!view.empty() && (begin < data || begin + view.size() > data + size)) std::abort();
}

void parametersInside(const std::vector<Parameter> &parameters, const std::uint8_t *data,
                      std::size_t size) {
    for (const Parameter &p : parameters) {
        inside(p.name, data, size);
        inside(p.value, data, size);
    }
}

void tablesInside(const std::vector<Table> &tables, const std::uint8_t *data, std::size_t size) {
    for (const Table &t : tables) {
        inside(t.name, data, size);
        // Both counts are 32-bit, so they are widened before multiplying to avoid wrapping; for
        // example, rows of 16 bytes times 3 rows is 48 bytes, and all of them must lie in the
        // payload.
        const std::size_t bytes = std::size_t{t.rowLength} * t.rowCount;
        inside({reinterpret_cast<const char *>(t.rows), bytes}, data, size);
    }
}

// Aborts unless what `write` builds is the payload `data` byte for byte.
template <typename Write>
void writesBack(const std::uint8_t *data, std::size_t size, Write write) {
    Buffer again;
    Writer out(again);
    // The writer needs a frame to write into, but only the bytes after kHeaderSize are compared,
    // so the frame type passed here has no effect on the result.
    out.begin(FrameType::UnitRequest);  // the header is not compared
    write(out);
    // The size check comes first, so that memcmp never reads past either buffer.
    if (again.size() - kHeaderSize != size ||
        std::memcmp(again.data() + kHeaderSize, data, size) != 0) {
        std::abort();
    }
}

// Writes the parameter count and then, for each parameter, its name, type, value length and value;
// then the table count and, for each table, its name, row length, row count and rows. The unit
// case uses this to rebuild each call's bytes, and these must match the payload exactly.
void writeCallData(Writer &out, const Call &call) {
    out.u32(static_cast<std::uint32_t>(call.parameters.size()));
    for (const Parameter &p : call.parameters) {
        out.name(p.name);
        out.u32(p.type);
        out.u32(static_cast<std::uint32_t>(p.value.size()));
        out.bytes(p.value.data(), p.value.size());
    }
    out.u32(static_cast<std::uint32_t>(call.tables.size()));
    for (const Table &t : call.tables) {
        out.name(t.name);
        out.u32(t.rowLength);
        out.u32(t.rowCount);
        out.bytes(t.rows, std::size_t{t.rowLength} * t.rowCount);
    }
}

// A payload in memory as it would arrive, never read past its end; the rows of each table it
// keeps apart are kept by themselves.
class MemorySource : public PayloadSource {
public:
    MemorySource(const std::uint8_t *data, std::size_t size) : data_(data), left_(size) {}

    bool take(Buffer &payload, std::size_t size) override {
        // Aborting here instead of returning false turns any request from receiveRowsApart for
        // more bytes than remain into a crash the fuzzer reports.
        if (size > left_) std::abort();
        payload.insert(payload.end(), data_, data_ + size);
        skip(size);
        return true;
    }
    bool takeRows(std::size_t index, std::string_view name, std::uint32_t rowLength,
                  std::uint32_t rowCount) override {
        const std::size_t size = std::size_t{rowLength} * rowCount;
        // The index must equal the number of tables already taken apart, so the tables must be
        // handed over in order: 0, 1, 2 and so on.
        if (size > left_ || index != rows.size()) std::abort();
        names.emplace_back(name);
        // The name and the rows are copied into strings, so sameTables can check them after the
        // decode has finished.
        rows.emplace_back(reinterpret_cast<const char *>(data_), size);
        skip(size);
        return true;
    }
    std::vector<std::string> names, rows;

private:
    void skip(std::size_t size) {
        data_ += size;
        left_ -= size;
    }
    const std::uint8_t *data_;
    std::size_t left_;
};

bool sameParameters(const std::vector<Parameter> &one, const std::vector<Parameter> &other) {
    if (one.size() != other.size()) return false;
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (one[i].name != other[i].name || one[i].type != other[i].type ||
            one[i].value != other[i].value) {
            return false;
        }
    }
    return true;
}

// Whether the tables received with rows apart are the whole payload's, row for row, and the
// source was told each apart table's name.
bool sameTables(const std::vector<Table> &whole, const std::vector<Table> &received,
                const RowsApart &apart, const MemorySource &source) {
    // index counts the tables taken apart that have been matched so far, in the order the source
    // recorded them.
    if (whole.size() != received.size()) return false;
    std::size_t index = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const Table &w = whole[i], &r = received[i];
        if (w.name != r.name || w.rowLength != r.rowLength || w.rowCount != r.rowCount)
            return false;
        const std::size_t size = std::size_t{w.rowLength} * w.rowCount;
        const std::string_view rows(reinterpret_cast<const char *>(w.rows), size);
        // A table kept in the payload must carry the same row bytes as the whole decode gives.
        if (!apart.holds(size)) {
            if (rows != std::string_view(reinterpret_cast<const char *>(r.rows), size))
                return false;
            continue;
        }
        // A table taken apart must have no rows pointer in the received frame, and the source must
        // have received its name and bytes at the next index.
        if (r.rows || source.names.at(index) != w.name || source.rows.at(index) != rows)
            return false;
        ++index;
    }
    // Each table the source took apart must have been matched; an extra one means rows were taken
    // that no decoded table accounts for.
    return index == source.rows.size();
}

// Receives the payload with the rows of tables of at least `minTableBytes` apart and decodes
// it; aborts unless that agrees with decoding it whole (`whole`, null when it was refused).
template <typename Frame, typename Decode, typename Same>
void agreesApart(FrameType type, const std::uint8_t *data, std::size_t size,
                 std::uint64_t minTableBytes, const Frame *whole, Decode decode, Same same) {
    MemorySource source(data, size);
    Buffer payload;
    RowsApart apart;
    apart.minTableBytes = minTableBytes;
    std::string error;
    Frame received;
    // The decode only runs when receiving succeeded, and it gets &apart so that it knows which
    // tables had their rows taken out of the payload.
    const bool taken =
        receiveRowsApart(type, static_cast<std::uint32_t>(size), source, payload, apart, error) &&
        decode(payload.data(), payload.size(), received, error, &apart);
    // Receiving with rows apart must accept exactly the inputs the whole-payload decode accepts.
    if (taken != (whole != nullptr)) std::abort();
    if (taken && !same(*whole, received, apart, source)) std::abort();
}

void callAgreesApart(const std::uint8_t *data, std::size_t size, const Call *whole) {
    // Three thresholds, so that different sets of tables have their rows taken apart for the same
    // input.
    for (std::uint64_t minTableBytes : {1, 8, 64}) {
        agreesApart(
            FrameType::Call, data, size, minTableBytes, whole, decodeCall,
            [](const Call &w, const Call &r, const RowsApart &apart, const MemorySource &source) {
                return w.function == r.function && w.transactionId == r.transactionId &&
                       sameParameters(w.parameters, r.parameters) &&
                       sameTables(w.tables, r.tables, apart, source);
            });
    }
}

void replyAgreesApart(const std::uint8_t *data, std::size_t size, const Reply *whole) {
    for (std::uint64_t minTableBytes : {1, 8, 64}) {
        agreesApart(
            FrameType::Reply, data, size, minTableBytes, whole, decodeReply,
            [](const Reply &w, const Reply &r, const RowsApart &apart, const MemorySource &source) {
                // For a reply, the status, key and message must also agree, along with the
                // parameters and tables.
                return w.status == r.status && w.key == r.key && w.message == r.message &&
                       sameParameters(w.parameters, r.parameters) &&
                       sameTables(w.tables, r.tables, apart, source);
            });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses one of nine checks, 0 to 8, with 8 going to the default branch, and
    // is then dropped, so the checks see only the bytes after it.
    const std::uint8_t which = data[0] % 9;
    ++data;
    --size;
    std::string error;
    switch (which) {
    case 0: {
        if (size < kHeaderSize) return 0;
        Header header;
        // The header is given 1 << 16 (65536) as its bound, and once it is accepted its length
        // must never be larger than that.
        if (decodeHeader(data, 1 << 16, header, error) && header.length > (1u << 16)) std::abort();
        break;
    }
    case 1: {
        std::vector<std::string_view> texts;
        if (decodeHello(data, size, texts, error)) {
            for (auto text : texts) inside(text, data, size);
        }
        break;
    }
    case 2: {
        Call call;
        const bool taken = decodeCall(data, size, call, error);
        if (taken) {
            inside(call.function, data, size);
            inside(call.transactionId, data, size);
            parametersInside(call.parameters, data, size);
            tablesInside(call.tables, data, size);
        }
        // This runs even when the whole decode refused the input, so the rows-apart path must
        // refuse it too.
        callAgreesApart(data, size, taken ? &call : nullptr);
        break;
    }
    case 3: {
        Reply reply;
        const bool taken = decodeReply(data, size, reply, error);
        if (taken) {
            inside(reply.key, data, size);
            inside(reply.message, data, size);
            parametersInside(reply.parameters, data, size);
            tablesInside(reply.tables, data, size);
        }
        replyAgreesApart(data, size, taken ? &reply : nullptr);
        break;
    }
    case 4: {
        std::string_view text;
        if (decodeText(data, size, 0, kMaxMessage, text, error)) inside(text, data, size);
        break;
    }
    case 5: {
        InterfaceStatus status;
        FunctionInterface interface;
        std::string message;
        // Only a Found reply carries an interface. It must pass validInterface, and the payload
        // must be a 0 byte followed by exactly what writeInterface writes for it.
        if (decodeInterfaceReply(data, size, status, interface, message, error) &&
            status == InterfaceStatus::Found) {
            std::string reason;
            if (!validInterface(interface, reason)) std::abort();
            writesBack(data, size, [&](Writer &out) {
                out.u8(0);
                writeInterface(out, interface);
            });
        }
        break;
    }
    case 6: {
        std::string_view name;
        if (decodeName(data, size, name, error)) inside(name, data, size);
        break;
    }
    case 7: {
        Unit unit;
        if (decodeUnit(data, size, unit, error)) {
            inside(unit.transactionId, data, size);
            inside(unit.queue, data, size);
            // An accepted unit has between 1 and kMaxUnitCalls calls, and a queue that is either
            // empty or a valid queue name.
            if (unit.calls.empty() || unit.calls.size() > kMaxUnitCalls) std::abort();
            if (!unit.queue.empty() && !validQueueName(unit.queue)) std::abort();
            for (const Call &call : unit.calls) {
                inside(call.function, data, size);
                parametersInside(call.parameters, data, size);
                tablesInside(call.tables, data, size);
            }
            // Rebuilds the payload in the order it is laid out: transaction id, queue, sequence,
            // call count, and then each call's function name followed by its data.
            writesBack(data, size, [&](Writer &out) {
                out.text(unit.transactionId);
                out.text(unit.queue);
                out.u64(unit.sequence);
                out.u32(static_cast<std::uint32_t>(unit.calls.size()));
                for (const Call &call : unit.calls) {
                    out.name(call.function);
                    writeCallData(out, call);
                }
            });
        }
        break;
    }
    default: {
        UnitReply reply;
        if (decodeUnitReply(data, size, reply, error)) {
            inside(reply.key, data, size);
            inside(reply.message, data, size);
            writesBack(data, size, [&](Writer &out) {
                // A unit reply is laid out as a status byte, the index of the failed call, the key
                // and the message, and an accepted one must rebuild to the same bytes.
                out.u8(static_cast<std::uint8_t>(reply.status));
                out.u32(reply.failedCall);
                out.text(reply.key);
                out.text(reply.message);
            });
        }
        break;
    }
    }
    return 0;
}
