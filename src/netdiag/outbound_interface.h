#pragma once
// The outbound interface's record from the interface table: the prefix length and the
// hardware address of the interface holding the outbound address.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/ip_address.h"
#include "netdiag/network_records.h"
#include "platform/network_interface.h"

namespace kv::netdiag {

// Lower-case two-digit hexadecimal bytes joined by ":".
std::string formatHardwareAddr(std::span<const std::uint8_t> addr);

// `outbound` with the prefix length and hardware address of the interface holding it
// (platform::interfaceHolding), when it holds it as an IPv4 address; `outbound` alone
// otherwise. A prefix that is not ones followed by zeros gives MaskBits 0.
OutboundInterfaceInfo outboundInterfaceInfo(
    const IPAddress& outbound, const std::vector<platform::NetworkInterface>& interfaces);

}  // namespace kv::netdiag
