/*
 * Picks the raw address bytes out of a socket structure by its family, once the length is known to
 * cover that structure.
 */
#include "common/socket_address.h"

// The socket structures are the same on both platforms; only their headers differ.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <span>

namespace kv {

std::optional<IPAddress> decodeSocketAddress(const sockaddr* sa, std::size_t length) {
    if (sa == nullptr) {
        return std::nullopt;
    }
    // The length is tested before the cast, so a truncated structure is not read; the default
    // length is the largest size_t and passes for both families.
    if (sa->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        // sin_addr is in network byte order, so its bytes are passed on unswapped.
        return IPAddress::fromBytes(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&in->sin_addr), 4));
    }
    if (sa->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        return IPAddress::fromBytes(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(&in6->sin6_addr), 16));
    }
    return std::nullopt;
}

}  // namespace kv
