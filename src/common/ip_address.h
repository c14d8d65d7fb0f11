#pragma once
// An IPv4 or IPv6 address as a plain value, shared by every module. IPv4 addresses are
// kept in their sixteen-byte IPv4-mapped form (::ffff:a.b.c.d), so a four-byte address
// and its mapped form are one value and compare equal.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv {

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
    // IPv4, also in its IPv4-mapped form.
    bool is4() const;
    bool is6() const { return set_ && !is4(); }
    // The four bytes of an IPv4 address (zeros for IPv6 or empty).
    std::array<std::uint8_t, 4> v4Bytes() const;
    // All sixteen bytes (IPv4 in its mapped form).
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    // The bytes of the address in its own family: four for IPv4, sixteen for IPv6,
    // none when empty.
    std::span<const std::uint8_t> octets() const;

    // Dotted decimal for IPv4, the compressed lower-case form of RFC 5952 for IPv6
    // (the longest run of two or more zero groups as "::"), "" when empty.
    std::string toString() const;
    // All sixteen bytes as eight groups of four lower-case hexadecimal digits
    // ("fe80:0000:0000:0000:0211:22ff:fe33:4455"), "" when empty.
    std::string fullText() const;

    // True when `other` lies in this address's network of `prefixLength` bits, counted
    // in the family's own width (0 to 32 for IPv4, 0 to 128 for IPv6). False when the
    // families differ, either address is empty or the length is out of range.
    bool prefixContains(int prefixLength, const IPAddress& other) const;

    friend bool operator==(const IPAddress& a, const IPAddress& b) {
        return a.set_ == b.set_ && a.bytes_ == b.bytes_;
    }

  private:
    std::array<std::uint8_t, 16> bytes_{};
    bool set_ = false;
};

}  // namespace kv
