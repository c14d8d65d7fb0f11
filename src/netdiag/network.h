#pragma once
// The computer's network attachment: the outbound local address and its interface
// network, the default gateway, and the kind of connection with its link details.
// Every operation asks the system afresh and blocks; callers run them off the UI thread.

#include "common/error.h"
#include "common/ip_address.h"
#include "netdiag/network_records.h"

namespace kv::netdiag {

// The local address the system picks for traffic to 8.8.8.8 (a UDP connect; nothing
// is sent).
Result<IPAddress> OutboundIP();

// The outbound address with the prefix length and hardware address of the interface
// holding it. Fails only when OutboundIP fails.
Result<OutboundInterfaceInfo> GetOutboundInterfaceInfo();

// The IPv4 default gateway serving the outbound address: from the system's interface
// table first, then (Windows) from the output of `ipconfig`.
Result<IPAddress> DefaultGatewayIP();

// Wired, Wi-Fi, dial-up/VPN or unknown, with the link details. Never fails.
ConnectionInfo DetectConnectionType();

}  // namespace kv::netdiag
