// Addresses and small helpers shared by both sides: loopback addresses only.
#pragma once

#include <sys/socket.h>

#include <string>

namespace rfc32 {

struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string text;  // "host:port", for messages and attributes
};

// Resolves a numeric address or "localhost" with a port; false with `error` unless every
// resolved address is a loopback address.
bool resolveLoopback(const std::string &host, const std::string &port, Endpoint &endpoint,
                     std::string &error);

// A decimal number without sign, at most 10 digits.
bool parseNumber(const std::string &text, unsigned long &number);

// The running program's name and the machine's name, for the partner's attributes.
std::string programName();
std::string hostName();

}  // namespace rfc32
