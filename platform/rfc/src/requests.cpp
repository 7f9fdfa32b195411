// What a function module does with the request being dispatched: read its name and data,
// answer with data or an ABAP exception.
#include <cstdint>
#include <cstring>
#include <string>

#include "interfaces.h"
#include "server.h"

namespace rfc32 {
namespace {

// The exception every function may raise: the module failed in a way it did not declare.
constexpr std::string_view kSystemFailure = "SYSTEM_FAILURE";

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
    wire::Writer out(c.output);
    out.begin(wire::FrameType::Reply);
}

// Whether a reply body of `body` bytes, with key and message texts of `texts` bytes, fits the
// connection's maximum frame; when it does, the frame's buffer is made room for at once, since
// growing it byte by byte moves what it holds. One that does not is refused before it is
// built: the reply becomes a failure and the function's call fails with the same error.
bool makeRoomForReply(Connection &c, std::size_t body, std::size_t texts) {
    if (body + 1 + 2 + 2 + texts <= c.maxPayload) {
        c.output.bytes.reserve(wire::kHeaderSize + body + 1 + 2 + wire::kMaxKey + 2 +
                               wire::kMaxMessage);
        return true;
    }
    replyFailure(c, "RFC_FRAME_TOO_LONG", "the reply is longer than the server's maximum frame");
    fail(kFailure, kGroupUsage, "RFC_FRAME_TOO_LONG",
         "the reply is longer than the server's maximum frame");
    return false;
}

}  // namespace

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

void emptyBody(Connection &c) {
    resetReply(c);
    wire::Writer out(c.output);
    out.u32(0);
    out.u32(0);
}

void finishReply(Connection &c) {
    const auto finish = [&](std::uint32_t maxPayload) {
        wire::Writer out(c.output);
        out.u8(static_cast<std::uint8_t>(c.replyStatus));
        out.text(std::string_view(c.replyKey).substr(0, wire::kMaxKey));
        out.text(std::string_view(c.replyMessage).substr(0, wire::kMaxMessage));
        return out.finish(maxPayload);
    };
    if (!finish(c.maxPayload)) {
        // Bodies were measured before they were built: only a failure's texts can get here,
        // above a maximum too small for them, and they go whole.
        emptyBody(c);
        finish(UINT32_MAX);
    }
}

void replyFailure(Connection &c, const char *key, const std::string &message) {
    emptyBody(c);
    c.replyStatus = wire::ReplyStatus::Failure;
    c.replyKey = key;
    c.replyMessage = message;
}

}  // namespace rfc32

using namespace rfc32;

extern "C" {

int RfcGetName(RfcHandle h, char name[32]) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    if (!name) return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", "no room for the name");
    const std::string_view function = c->call.function.substr(0, 31);
    std::memcpy(name, function.data(), function.size());
    name[function.size()] = '\0';
    return kOk;
}

int RfcGetData(RfcHandle h, RfcParameterEntry *importing, RfcTableEntry *tables) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    readParameters(c->call.parameters, importing);
    std::string error;
    if (!readTables(c->call.tables, tables, RowTransfer::InPlace, error)) {
        return fail(kFailure, kGroupUsage, "RFC_TABLE", error);
    }
    return kOk;
}

int RfcSendData(RfcHandle h, RfcParameterEntry *exporting, RfcTableEntry *tables) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    if (!makeRoomForReply(*c, parametersSize(exporting) + tablesSize(tables), 0)) return kFailure;
    resetReply(*c);
    wire::Writer out(c->output);
    std::string error;
    // Copied now: the function module may change or delete its tables before the reply leaves,
    // after it returns.
    if (!writeParameters(out, exporting, error) ||
        !writeTables(out, tables, RowTransfer::Copied, error)) {
        emptyBody(*c);
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", error);
    }
    return kOk;
}

int RfcRaiseText(RfcHandle h, const char *exception, const char *text, RfcTableEntry *tables) {
    const ConnectionPtr c = requestConnection(h);
    if (!c) return kFailure;
    const std::size_t length = exception ? ::strnlen(exception, wire::kMaxKey + 1) : 0;
    if (length == 0 || length > wire::kMaxKey) {
        return fail(kFailure, kGroupUsage, "RFC_INVALID_NAME",
                    "an exception name has 1 to 32 characters");
    }
    std::string key(exception, length);
    std::string message =
        text ? std::string(text, ::strnlen(text, wire::kMaxMessage))
             : "function module " + std::string(c->call.function) + " raised exception " + key;
    std::string refusal;
    if (const auto interface = declaredInterface(c->call.function);
        interface && key != kSystemFailure) {
        refusal = checkException(*interface, c->call.function, key);
    }
    if (!refusal.empty()) {
        // The caller learns of the module's mistake as a system failure, tables left out.
        key = kSystemFailure;
        message = refusal.substr(0, wire::kMaxMessage);
        tables = nullptr;
    }
    if (!makeRoomForReply(*c, 4 + tablesSize(tables), key.size() + message.size())) return kFailure;
    resetReply(*c);
    wire::Writer out(c->output);
    out.u32(0);
    std::string error;
    if (!writeTables(out, tables, RowTransfer::Copied, error)) {
        emptyBody(*c);
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", error);
    }
    c->replyStatus = wire::ReplyStatus::Exception;
    c->replyKey = key;
    c->replyMessage = message;
    if (!refusal.empty()) return fail(kFailure, kGroupUsage, "RFC_UNDECLARED_EXCEPTION", refusal);
    return kOk;
}

int RfcRaiseTables(RfcHandle h, const char *exception, RfcTableEntry *tables) {
    return RfcRaiseText(h, exception, nullptr, tables);
}

int RfcRaise(RfcHandle h, const char *exception) { return RfcRaiseTables(h, exception, nullptr); }

}  // extern "C"
