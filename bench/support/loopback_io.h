// Whole-buffer sends and receives on a connected socket, for the floors that move frames over
// raw loopback TCP.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace benchsupport {

inline bool sendAll(int fd, const std::uint8_t *data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

inline bool receiveAll(int fd, std::uint8_t *data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace benchsupport
