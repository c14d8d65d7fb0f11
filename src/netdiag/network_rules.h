#pragma once
// Platform-neutral decisions behind the network operations: picking the outbound
// interface network, the gateway, and the connection kind from plain interface records,
// and reading the output of the tools that report link details.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "netdiag/ip_address.h"
#include "netdiag/network.h"

namespace kv::netdiag {

// Error codes of the gateway look-up.
inline constexpr std::string_view kNoGatewayOnAdapter = "adapter_has_no_gateway";
inline constexpr std::string_view kGatewayNotFound = "default_gateway_not_found";

Error adapterHasNoGateway();
Error defaultGatewayNotFound();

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

// Kind from the words of a Windows interface name: "wi-fi"/"wifi"/"wireless" first,
// then "vpn"/"ppp"/"dialup", then "ethernet"/"eth".
InterfaceKind kindFromName(std::string_view name);

// The interface the connection rules settle on, before link details are read.
struct ConnectionChoice {
    ConnectionType type = ConnectionType::Unknown;
    std::string interfaceName;
};

// Walks the up, non-loopback interfaces in order: a dial-up/VPN interface ends the walk,
// a wired one counts only before any Wi-Fi candidate, the last Wi-Fi candidate wins.
ConnectionChoice chooseConnection(const std::vector<NetInterface>& interfaces);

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

// An adapter of the system's table: its unicast addresses and gateways in order.
struct AdapterAddresses {
    std::vector<IPAddress> unicast;
    std::vector<IPAddress> gateways;
};

// The first IPv4 gateway of the first adapter holding `outbound`.
Result<IPAddress> gatewayFromAdapters(const IPAddress& outbound,
                                      const std::vector<AdapterAddresses>& adapters);

// The gateway line of the `ipconfig` block that holds `outbound`.
Result<IPAddress> gatewayFromIpconfig(std::string_view output, const IPAddress& outbound);

// The first path's address when it has one, else whatever the second path gives.
Result<IPAddress> combineGatewayPaths(Result<IPAddress> fromAPI,
                                      const std::function<Result<IPAddress>()>& fallback);

// The PowerShell script that prints the link speed and duplex of one adapter; single
// quotes in the name are doubled.
std::string netAdapterScript(std::string_view ifaceName);

// Link speed and duplex from the compressed JSON that script prints.
EthernetLink parseNetAdapterOutput(std::string_view output);

// SSID and receive rate from `netsh wlan show interfaces`.
WifiLink parseNetshInterfaces(std::string_view output);

// SSID and receive rate from `iw dev <if> link`.
WifiLink parseIwLink(std::string_view output);

// One row of /proc/net/route.
struct RouteEntry {
    std::string iface;
    IPAddress destination;
    IPAddress gateway;
    IPAddress mask;
    unsigned flags = 0;
    long metric = 0;
};

// Rows of /proc/net/route (the header line and malformed rows are skipped).
std::vector<RouteEntry> parseProcNetRoute(std::string_view text);

// The IPv4 gateway of the lowest-metric default route of `iface`.
Result<IPAddress> defaultGatewayOfInterface(const std::vector<RouteEntry>& routes,
                                            std::string_view iface);

// Facts of /sys/class/net/<if> that tell the link kind.
struct SysfsLinkFacts {
    bool wireless = false;  // wireless/ or phy80211 present
    bool tunFlags = false;  // tun_flags present
    int type = -1;          // ARPHRD_* from the "type" file, -1 when unreadable
};

InterfaceKind kindFromSysfs(const SysfsLinkFacts& facts);

// "1 Gbps", "2.5 Gbps", "100 Mbps" from the sysfs speed in Mbit/s; empty when unknown.
std::string linkSpeedFromSysfs(std::string_view speedText);

// "FDX" for "full", "HDX" for "half", else empty.
std::string duplexFromSysfs(std::string_view duplexText);

}  // namespace kv::netdiag
