#include "jackprobe/outbound_interface.h"

#include <algorithm>

namespace jackprobe {
namespace {

// The IPv4 octets of an IPv4 address or of an IPv4-mapped IPv6 address.
bool v4Octets(const LocalAddress& a, std::array<std::uint8_t, 4>& out) {
    if (a.isV4) {
        std::copy_n(a.bytes.begin(), 4, out.begin());
        return true;
    }
    for (int i = 0; i < 10; ++i) {
        if (a.bytes[i] != 0) {
            return false;
        }
    }
    if (a.bytes[10] != 0xff || a.bytes[11] != 0xff) {
        return false;
    }
    std::copy_n(a.bytes.begin() + 12, 4, out.begin());
    return true;
}

bool prefixMatches(const std::uint8_t* a, const std::uint8_t* b, int bits, int maxBits) {
    if (bits < 0 || bits > maxBits) {
        return false;
    }
    int i = 0;
    for (; bits >= 8; bits -= 8, ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    if (bits == 0) {
        return true;
    }
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - bits));
    return (a[i] & mask) == (b[i] & mask);
}

}  // namespace

bool networkContains(const LocalAddress& address, int prefixLength, const LocalAddress& ip) {
    std::array<std::uint8_t, 4> a4{};
    std::array<std::uint8_t, 4> ip4{};
    const bool addressV4 = v4Octets(address, a4);
    const bool ipV4 = v4Octets(ip, ip4);
    if (addressV4 != ipV4) {
        return false;
    }
    if (addressV4) {
        return prefixMatches(a4.data(), ip4.data(), prefixLength, 32);
    }
    return prefixMatches(address.bytes.data(), ip.bytes.data(), prefixLength, 128);
}

}  // namespace jackprobe
