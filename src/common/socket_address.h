#pragma once
// The IP address held in a socket address (sockaddr_in or sockaddr_in6), as octets and
// as text, the same on every platform.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct sockaddr;

namespace kv {

struct SocketAddress {
    bool isV4 = false;
    std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four octets
    std::string text;                      // "192.0.2.10", "2001:db8::1"

    std::span<const std::uint8_t> octets() const { return {bytes.data(), isV4 ? 4u : 16u}; }
};

// For sources that give no length (getifaddrs): the family alone decides.
inline constexpr std::size_t kSocketAddressLengthUnknown = static_cast<std::size_t>(-1);

// The address of an IPv4 or IPv6 socket address; nothing for a null pointer, another
// family, or a length too short for the family.
std::optional<SocketAddress> decodeSocketAddress(const sockaddr* sa,
                                                 std::size_t length = kSocketAddressLengthUnknown);

}  // namespace kv
