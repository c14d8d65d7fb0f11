#pragma once
// An IPv4 or IPv6 address as a plain value. IPv4 addresses are kept in their sixteen-byte
// IPv4-mapped form, so a four-byte address and its mapped form compare equal.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv::netdiag {

class IPAddress {
  public:
    // No address (the zero value); empty() is true.
    IPAddress() = default;

    static IPAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    // Four bytes (IPv4) or sixteen bytes (IPv6, or IPv4-mapped); any other length gives
    // an empty address.
    static IPAddress fromBytes(std::span<const std::uint8_t> bytes);
    // Dotted IPv4 ("192.168.1.1", no leading zeros) or IPv6 text ("fe80::1",
    // "::ffff:10.0.0.1"); zones and anything else are rejected.
    static std::optional<IPAddress> parse(std::string_view text);

    bool empty() const { return !set_; }
    bool is4() const;
    // The four bytes of an IPv4 address (zeros for IPv6 or empty).
    std::array<std::uint8_t, 4> v4Bytes() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    // Dotted form for IPv4, compressed lower-case form for IPv6, "" when empty.
    std::string toString() const;

    friend bool operator==(const IPAddress& a, const IPAddress& b) {
        return a.set_ == b.set_ && a.bytes_ == b.bytes_;
    }

  private:
    std::array<std::uint8_t, 16> bytes_{};
    bool set_ = false;
};

}  // namespace kv::netdiag
