#pragma once
// The IP address held in a socket address (sockaddr_in or sockaddr_in6), the same on
// every platform.

#include <cstddef>
#include <optional>

#include "common/ip_address.h"

struct sockaddr;

namespace kv {

// For sources that give no length (getifaddrs): the family alone decides.
inline constexpr std::size_t kSocketAddressLengthUnknown = static_cast<std::size_t>(-1);

// The address of an IPv4 or IPv6 socket address; nothing for a null pointer, another
// family, or a length too short for the family.
std::optional<IPAddress> decodeSocketAddress(const sockaddr* sa,
                                             std::size_t length = kSocketAddressLengthUnknown);

}  // namespace kv
