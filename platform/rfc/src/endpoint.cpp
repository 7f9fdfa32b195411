/*
 * Resolves a host and port into a socket address, accepting loopback results only, and supplies
 * the running program's and the machine's names. resolveLoopback checks the port with parseNumber,
 * then calls getaddrinfo with no name lookups except for localhost. It fills the Endpoint only
 * when every returned address is a loopback address, and it copies the first one.
 */
#include "endpoint.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rfc32 {
namespace {

bool isLoopback(const sockaddr *address) {
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

}  // namespace

bool parseNumber(const std::string &text, unsigned long &number) {
    // Only digits reach stoul, so it never sees a sign, spaces or an empty string.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::stoul(text);
    return true;
}

bool resolveLoopback(const std::string &host, const std::string &port, Endpoint &endpoint,
                     std::string &error) {
    unsigned long number = 0;
    if (!parseNumber(port, number) || number > 65535) {
        error = "the port is not a number from 0 to 65535";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // No name service: a numeric address, or localhost from the hosts file.
    hints.ai_flags = AI_NUMERICSERV | (host == "localhost" ? 0 : AI_NUMERICHOST);
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = "the host is neither a numeric address nor localhost: " + host.substr(0, 64);
        return false;
    }
    bool loopback = true;
    for (const addrinfo *a = found; a; a = a->ai_next)
        loopback = loopback && isLoopback(a->ai_addr);
    if (loopback) {
        // Only the first result is kept as the endpoint.
        std::memcpy(&endpoint.address, found->ai_addr, found->ai_addrlen);
        endpoint.length = found->ai_addrlen;
        endpoint.text = host.substr(0, 40) + ":" + port;
    }
    ::freeaddrinfo(found);
    if (!loopback) error = "only loopback addresses are allowed, not " + host.substr(0, 64);
    return loopback;
}

std::string programName() {
    char path[256];
    // readlink writes no terminator, so one byte is kept free for it; a path of 255 bytes or more
    // comes back cut short.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "unknown";
    path[length] = '\0';
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string hostName() {
    char name[65] = {};
    // The last byte stays zero, so a name that gethostname cuts short is still terminated.
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

}  // namespace rfc32
