#pragma once
// The connection kind: which interface the rules settle on, and its link details. The
// kind of an interface comes from the words of its name on Windows and from its
// interface type on Linux.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "netdiag/network_records.h"
#include "platform/network_interface.h"

namespace kv::netdiag {

// What kind of link an interface is, as far as the connection rules care.
enum class InterfaceKind { Other, Wired, WiFi, DialupVPN };

// Kind from the words of a Windows interface name: "wi-fi"/"wifi"/"wireless" first,
// then "vpn"/"ppp"/"dialup", then "ethernet"/"eth".
InterfaceKind kindFromName(std::string_view name);

// The interface the connection rules settle on, before link details are read.
struct ConnectionChoice {
    ConnectionType type = ConnectionType::Unknown;
    std::string interfaceName;
};

// Kind from the IANA interface type of a Linux link: Wi-Fi, PPP and tunnels (VPN), or
// Ethernet.
InterfaceKind kindFromIfType(std::uint32_t ifType);

// Walks the up, non-loopback interfaces in order: a dial-up/VPN interface ends the walk,
// a wired one counts only before any Wi-Fi candidate, the last Wi-Fi candidate wins.
ConnectionChoice chooseConnection(const std::vector<platform::NetworkInterface>& interfaces,
                                  InterfaceKind (*kindOf)(const platform::NetworkInterface&));

struct EthernetLink {
    std::string speed;
    std::string duplex;
};

struct WifiLink {
    std::string ssid;
    std::string receiveRate;
};

// Builds the ConnectionInfo for a choice, asking for link details only when needed.
ConnectionInfo connectionFromChoice(
    const ConnectionChoice& choice,
    const std::function<EthernetLink(std::string_view)>& ethernetLink,
    const std::function<WifiLink(std::string_view)>& wifiLink);

// "1 Gbps", "2.5 Gbps", "100 Mbps" from the sysfs speed in Mbit/s; empty when unknown.
std::string linkSpeedFromSysfs(std::string_view speedText);

// "FDX" for "full", "HDX" for "half", else empty.
std::string duplexFromSysfs(std::string_view duplexText);

}  // namespace kv::netdiag
