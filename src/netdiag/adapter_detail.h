#pragma once
// The records of the network adapter inventory: one AdapterDetail per adapter with its
// usable unicast addresses, and FormatSpeed, the short text of a link speed.

#include <cstdint>
#include <string>
#include <vector>

namespace kv::netdiag {

struct AddressDetail {
    std::string IP;          // dotted decimal, or the compressed IPv6 form
    int PrefixLen = 0;       // on-link prefix length
    std::string SubnetMask;  // dotted decimal for IPv4 prefixes 1 to 32; else empty
    bool IsIPv6 = false;
    std::string Origin;  // "Manual", "WellKnown", "DHCP" or "Other"
};

struct AdapterDetail {
    std::string FriendlyName;
    std::string Description;
    std::string MACAddress;     // "00-1A-2B-3C-4D-5E"; empty without a hardware address
    std::string Status;         // "Up", "Down", … or "Unknown"
    std::string InterfaceType;  // "Ethernet", "WiFi", "PPP", "Tunnel" or "Other (n)"
    std::uint32_t MTU = 0;
    std::uint64_t TransmitSpeedBps = 0;
    std::uint64_t ReceiveSpeedBps = 0;
    bool DHCPEnabled = false;
    std::string DHCPServer;  // empty unless DHCP is on and a server is known
    std::vector<AddressDetail> Addresses;
    std::vector<std::string> Gateways;
    std::vector<std::string> DNSServers;
    std::string DNSSuffix;
    std::vector<std::string> WINSServers;
};

// Decimal units: "" for 0, "999 bps", "2 Kbps", "54 Mbps", "866.7 Mbps", "2.5 Gbps".
std::string FormatSpeed(std::uint64_t bps);

}  // namespace kv::netdiag
