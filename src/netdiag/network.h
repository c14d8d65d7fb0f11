#pragma once
// The computer's network attachment: the outbound local address and its interface
// network, the default gateway, and the kind of connection with its link details.
// Every operation asks the system afresh and blocks; callers run them off the UI thread.

#include <string>
#include <string_view>

#include "common/error.h"
#include "common/ip_address.h"

namespace kv::netdiag {

struct OutboundInterfaceInfo {
    IPAddress IP;
    // Prefix length of the interface network holding IP; 0 when none matched or the
    // mask is not ones followed by zeros.
    int MaskBits = 0;
    // "aa:bb:cc:dd:ee:ff"; empty when no interface network matched or it has none.
    std::string HardwareAddr;
};

enum class ConnectionType { Ethernet, WiFi, DialupVPN, Unknown };

// "Ethernet", "WiFi", "Dialup/VPN" or "Unknown".
std::string_view connectionTypeText(ConnectionType type);

struct ConnectionInfo {
    ConnectionType Type = ConnectionType::Unknown;
    std::string Interface;    // the interface's name as the system lists it
    std::string SSID;         // WiFi only
    std::string LinkSpeed;    // Ethernet: "1 Gbps"; WiFi: receive rate in Mbit/s, "866.7"
    std::string EthernetSPD;  // always empty
    std::string Duplex;       // Ethernet only: "FDX", "HDX" or empty
};

// The local address the system picks for traffic to 8.8.8.8 (a UDP connect; nothing
// is sent).
Result<IPAddress> OutboundIP();

// The outbound address with the prefix length and hardware address of its interface.
// Fails only when OutboundIP fails.
Result<OutboundInterfaceInfo> GetOutboundInterfaceInfo();

// The IPv4 default gateway serving the outbound address: from the system's interface
// table first, then (Windows) from the output of `ipconfig`.
Result<IPAddress> DefaultGatewayIP();

// Wired, Wi-Fi, dial-up/VPN or unknown, with the link details. Never fails.
ConnectionInfo DetectConnectionType();

// True when the line holds one of the gateway labels `ipconfig` prints in English,
// Czech, Slovak, German, Polish, Hungarian, French, Spanish or Italian.
bool lineMatchesGateway(std::string_view line);

}  // namespace kv::netdiag
