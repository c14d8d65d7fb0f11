#include "common/socket_address.h"

// The socket structures are the same on both platforms; only their headers differ.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>

namespace kv {

std::optional<SocketAddress> decodeSocketAddress(const sockaddr* sa, std::size_t length) {
    if (sa == nullptr) {
        return std::nullopt;
    }
    SocketAddress out;
    char text[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        out.isV4 = true;
        std::memcpy(out.bytes.data(), &in->sin_addr, 4);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (sa->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        std::memcpy(out.bytes.data(), &in6->sin6_addr, 16);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    } else {
        return std::nullopt;
    }
    out.text = text;
    return out;
}

}  // namespace kv
