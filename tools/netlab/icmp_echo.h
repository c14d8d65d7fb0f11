#pragma once
// IPv4 echo requests as the lab's TUN device delivers them (bare IP packets), and the
// echo replies the far hosts send back. Every read is bounds-checked; a packet that is
// not a well-formed, unfragmented echo request is simply not one.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv::netlab {

using IPv4 = std::array<std::uint8_t, 4>;

struct EchoRequest {
    IPv4 source{};
    IPv4 destination{};
};

// The one's-complement sum of RFC 1071 over `data` (an odd last byte is padded with zero).
std::uint16_t internetChecksum(std::span<const std::uint8_t> data);

// The addresses of an echo request; nothing for any other packet.
std::optional<EchoRequest> parseEchoRequest(std::span<const std::uint8_t> packet);

// Fills `reply` with the echo reply to `request` (same identifier, sequence and data, the
// addresses swapped, a plain 20-byte header). False, and `reply` untouched, when
// `request` is not an echo request. `reply` keeps its capacity between calls.
bool buildEchoReply(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply);

}  // namespace kv::netlab
