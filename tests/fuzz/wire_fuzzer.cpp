// libFuzzer target for the RFC layer's frame decoders: whatever arrives, a decoder either
// refuses it or gives views that lie inside the payload, and never reads past it. An interface
// it takes is one this side could send, and writes back to the very bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wire.h"

using namespace rfc32::wire;

namespace {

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
        const std::size_t bytes = std::size_t{t.rowLength} * t.rowCount;
        inside({reinterpret_cast<const char *>(t.rows), bytes}, data, size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t which = data[0] % 7;
    ++data;
    --size;
    std::string error;
    switch (which) {
    case 0: {
        if (size < kHeaderSize) return 0;
        Header header;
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
        if (decodeCall(data, size, call, error)) {
            inside(call.function, data, size);
            inside(call.transactionId, data, size);
            parametersInside(call.parameters, data, size);
            tablesInside(call.tables, data, size);
        }
        break;
    }
    case 3: {
        Reply reply;
        if (decodeReply(data, size, reply, error)) {
            inside(reply.key, data, size);
            inside(reply.message, data, size);
            parametersInside(reply.parameters, data, size);
            tablesInside(reply.tables, data, size);
        }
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
        if (decodeInterfaceReply(data, size, status, interface, message, error) &&
            status == InterfaceStatus::Found) {
            std::string reason;
            if (!validInterface(interface, reason)) std::abort();
            Buffer again;
            Writer out(again);
            out.begin(FrameType::InterfaceReply);
            out.u8(0);
            writeInterface(out, interface);
            if (again.size() - kHeaderSize != size ||
                std::memcmp(again.data() + kHeaderSize, data, size) != 0) {
                std::abort();
            }
        }
        break;
    }
    default: {
        std::string_view name;
        if (decodeName(data, size, name, error)) inside(name, data, size);
        break;
    }
    }
    return 0;
}
