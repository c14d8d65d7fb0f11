#pragma once
// The system's interface list as plain records, and the interface network that holds the
// outbound address.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/ip_address.h"
#include "netdiag/network.h"

namespace kv::netdiag {

// One address of an interface with its network mask (4 bytes for IPv4, 16 for IPv6).
struct InterfaceAddress {
    IPAddress ip;
    std::vector<std::uint8_t> mask;
};

// What kind of link an interface is, as far as the connection rules care.
enum class InterfaceKind { Other, Wired, WiFi, DialupVPN };

// One entry of the system's interface list.
struct NetInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    InterfaceKind kind = InterfaceKind::Other;
    std::vector<std::uint8_t> hardwareAddr;
    bool addressesKnown = true;  // false when listing its addresses failed
    std::vector<InterfaceAddress> addresses;
};

// Number of leading one bits when the mask is ones followed by zeros, else 0.
int canonicalMaskBits(std::span<const std::uint8_t> mask);

// Lower-case two-digit hexadecimal bytes joined by ":".
std::string formatHardwareAddr(std::span<const std::uint8_t> addr);

// The first IPv4 interface network (interface order, then address order) that contains
// `outbound`; IP alone when none does.
OutboundInterfaceInfo matchOutboundInterface(const IPAddress& outbound,
                                             const std::vector<NetInterface>& interfaces);

}  // namespace kv::netdiag
