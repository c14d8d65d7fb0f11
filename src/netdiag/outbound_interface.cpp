/*
 * Looks up, in a table the caller supplies, the interface that holds an IPv4 address and copies
 * its prefix length and hardware address into a record that carries the address on every exit, so
 * a failed lookup shows only in the fields left at their defaults.
 */
#include "netdiag/outbound_interface.h"

#include "platform/interfaces.h"

namespace kv::netdiag {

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

OutboundInterfaceInfo outboundInterfaceInfo(
    const IPAddress& outbound, const std::vector<platform::NetworkInterface>& interfaces) {
    OutboundInterfaceInfo info;
    info.IP = outbound;
    if (!outbound.is4()) {
        return info;
    }
    const platform::NetworkInterface* holder = platform::interfaceHolding(interfaces, outbound);
    if (holder == nullptr) {
        return info;
    }
    const platform::InterfaceAddress* entry = platform::addressEntry(*holder, outbound);
    // An out-of-range length such as -1 becomes 0, the same value a real /0 gives.
    info.MaskBits = entry->prefixLength >= 0 && entry->prefixLength <= 32 ? entry->prefixLength : 0;
    info.HardwareAddr = formatHardwareAddr(holder->hardwareAddress);
    return info;
}

}  // namespace kv::netdiag
