#include "platform/picture/decoder_wire.h"

#include <sys/socket.h>

#include <cerrno>

namespace platform::decoder_wire {

bool SendAll(int socket, const void* from, std::int64_t length) {
    const auto* at = static_cast<const char*>(from);
    while (length > 0) {
        const ssize_t sent = send(socket, at, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        at += sent;
        length -= sent;
    }
    return true;
}

bool ReceiveAll(int socket, void* into, std::int64_t length) {
    auto* at = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = recv(socket, at, static_cast<size_t>(length), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        length -= got;
    }
    return true;
}

}  // namespace platform::decoder_wire
