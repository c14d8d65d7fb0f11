#include "netdiag/outbound_interface.h"

#include <array>
#include <cstddef>
#include <optional>

namespace kv::netdiag {

namespace {

// The IPv4 part of a mask given for an IPv4 address (a sixteen-byte mask is read by
// its last four bytes).
std::optional<std::array<std::uint8_t, 4>> ipv4MaskPart(std::span<const std::uint8_t> mask) {
    if (mask.size() == 4) {
        return std::array<std::uint8_t, 4>{mask[0], mask[1], mask[2], mask[3]};
    }
    if (mask.size() == 16) {
        return std::array<std::uint8_t, 4>{mask[12], mask[13], mask[14], mask[15]};
    }
    return std::nullopt;
}

bool networkContains(const InterfaceAddress& addr, const IPAddress& ip) {
    if (!addr.ip.is4() || !ip.is4()) {
        return false;
    }
    auto mask = ipv4MaskPart(addr.mask);
    if (!mask) {
        return false;
    }
    auto a = addr.ip.v4Bytes();
    auto b = ip.v4Bytes();
    for (std::size_t i = 0; i < 4; ++i) {
        if ((a[i] & (*mask)[i]) != (b[i] & (*mask)[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

int canonicalMaskBits(std::span<const std::uint8_t> mask) {
    int ones = 0;
    bool zeroSeen = false;
    for (std::uint8_t byte : mask) {
        for (int bit = 7; bit >= 0; --bit) {
            bool one = ((byte >> bit) & 1) != 0;
            if (one && zeroSeen) {
                return 0;
            }
            if (one) {
                ++ones;
            } else {
                zeroSeen = true;
            }
        }
    }
    return ones;
}

std::string formatHardwareAddr(std::span<const std::uint8_t> addr) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < addr.size(); ++i) {
        if (i > 0) {
            out += ':';
        }
        out += kHex[addr[i] >> 4];
        out += kHex[addr[i] & 0xF];
    }
    return out;
}

OutboundInterfaceInfo matchOutboundInterface(const IPAddress& outbound,
                                             const std::vector<NetInterface>& interfaces) {
    OutboundInterfaceInfo info;
    info.IP = outbound;
    for (const NetInterface& iface : interfaces) {
        if (!iface.addressesKnown) {
            continue;
        }
        for (const InterfaceAddress& addr : iface.addresses) {
            if (networkContains(addr, outbound)) {
                info.MaskBits = canonicalMaskBits(addr.mask);
                info.HardwareAddr = formatHardwareAddr(iface.hardwareAddr);
                return info;
            }
        }
    }
    return info;
}

}  // namespace kv::netdiag
