#pragma once
// The records of the network attachment: the outbound interface and the connection kind
// with its link details.

#include <string>
#include <string_view>

#include "common/ip_address.h"

namespace kv::netdiag {

struct OutboundInterfaceInfo {
    IPAddress IP;
    // Prefix length of the interface network holding IP; 0 when none matched or the
    // mask is not ones followed by zeros.
    int MaskBits = 0;
    // "aa:bb:cc:dd:ee:ff"; empty when no interface matched or it has none.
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

}  // namespace kv::netdiag
