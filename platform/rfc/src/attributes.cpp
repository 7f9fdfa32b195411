// RfcGetAttributes: what each side of a connection, client or server, told the other; and the
// server's one look at the logon secret its client told.
#include <cstdio>
#include <cstring>
#include <string>

#include "connection.h"
#include "rfc32.h"

using namespace rfc32;

namespace {

// snprintf with "%s" cuts a text to size - 1 characters and always ends it with a terminator, so a
// value too long for its field is shortened and does not overrun the record.
void copyText(char *field, std::size_t size, const std::string &text) {
    std::snprintf(field, size, "%s", text.c_str());
}

}  // namespace

// Builds a zeroed RfcAttributes from the connection's Attributes and copies it into the caller's
// buffer in one piece, so the buffer must hold all 554 bytes and is written only once every field
// is ready.
extern "C" int RfcGetAttributes(RfcHandle h, void *attributes) {
    const ConnectionPtr c = findConnection(h);
    if (!c) return invalidHandle(h);
    if (!attributes)
        return fail(kFailure, kGroupUsage, "RFC_INVALID_PARAMETER", "no attributes buffer");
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
    // The role field is "S" for a server-side connection and "C" for a client.
    copyText(out.role, sizeof out.role, c->server ? "S" : "C");
    copyText(out.program, sizeof out.program, a.program);
    copyText(out.partnerProgram, sizeof out.partnerProgram, a.partnerProgram);
    copyText(out.trace, sizeof out.trace, std::to_string(c->traceLevel));
    copyText(out.protocolVersion, sizeof out.protocolVersion, std::to_string(wire::kVersion));
    std::memcpy(attributes, &out, sizeof out);
    return kOk;
}

// Server side only: gives -1 for an unknown handle, a client connection, no buffer, or a buffer
// with no room for the terminator; for example a told secret "abc" needs size 4, is copied with
// its terminator and gives 3.
extern "C" int RfcTakeLogonSecret(RfcHandle h, char *secret, unsigned size) {
    const ConnectionPtr c = findConnection(h);
    if (!c || !c->server) return -1;
    std::string &told = c->attributes.secret;
    // The guard is declared before the buffer checks, so it covers every return that follows, the
    // failing ones included.
    const WipeOnExit taken{told};
    if (!secret || size <= told.size()) return -1;
    std::memcpy(secret, told.data(), told.size());
    secret[told.size()] = '\0';
    return static_cast<int>(told.size());
}
