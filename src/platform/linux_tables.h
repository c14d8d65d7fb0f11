#pragma once
// What Linux tells about its links and routes as numbers and text, turned into the
// interface table's terms. Plain functions: the Linux fetcher calls them, the tests run
// them on every platform.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ip_address.h"

namespace kv::platform {

// What sysfs and rtnetlink say about the kind of a link.
struct LinuxLinkFacts {
    bool wireless = false;  // /sys/class/net/<if>/wireless or phy80211 present
    bool tunFlags = false;  // /sys/class/net/<if>/tun_flags present (tun and tap)
    int type = -1;          // ARPHRD_* link type, -1 when unknown
};

// The IANA interface type: a wireless link is Wi-Fi; tun and tap devices, links without
// a link layer (WireGuard) and IP-in-IP tunnels are tunnels; PPP is PPP; the loopback
// device is the software loopback; other Ethernet-framed links are Ethernet.
std::uint32_t ifTypeOfLinuxLink(const LinuxLinkFacts& facts);

// The RFC 2863 operational status of the kernel's IF_OPER_* value (its own numbering).
int operStatusOfLinuxLink(unsigned operstate);

// One row of /proc/net/route or /proc/net/ipv6_route.
struct RouteEntry {
    std::string iface;
    IPAddress destination;
    int prefixLength = -1;  // -1 when the mask is not ones followed by zeros
    IPAddress gateway;
    unsigned flags = 0;
    std::int64_t metric = 0;
};

// Rows of /proc/net/route (IPv4; the header line and malformed rows are skipped).
std::vector<RouteEntry> parseProcNetRoute(std::string_view text);
// Rows of /proc/net/ipv6_route (malformed rows are skipped).
std::vector<RouteEntry> parseProcNetIpv6Route(std::string_view text);

// The gateways of the default routes of `iface` that are up and go through a gateway,
// lowest metric first (the order of the table among equal metrics).
std::vector<IPAddress> defaultGatewaysOf(const std::vector<RouteEntry>& routes,
                                         std::string_view iface);

}  // namespace kv::platform
