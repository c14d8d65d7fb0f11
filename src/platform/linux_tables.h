#pragma once
// What Linux tells about its links and routes as numbers and text, turned into the
// interface table's terms. Plain functions: the Linux fetcher calls them, the tests run
// them on every platform.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ip_address.h"
#include "platform/network_interface.h"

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

// What rtnetlink says about one address.
struct LinuxAddressFacts {
    bool ipv6 = false;
    bool linkLocal = false;   // IPv6 fe80::/10
    std::uint32_t flags = 0;  // IFA_F_* (IFA_FLAGS when given, else ifa_flags)
    unsigned protocol = 0;    // IFA_PROTO; 0 when the kernel gave none
    int prefixLength = 0;
};

// How the address came to the link:
// - made by the kernel: from a router advertisement (IFA_PROTO 2, or an IPv6 privacy
//   address) the suffix is the link-layer address or random; a link-local address
//   (IFA_PROTO 3, or any IPv6 fe80::/10 address when the kernel gives no protocol) has
//   the link-layer address as suffix; the loopback's (IFA_PROTO 1) is well known;
// - permanent (no lifetime): configured by hand, Manual;
// - with a lifetime: an IPv4 address is a DHCP lease (the kernel never puts a lifetime
//   on an IPv4 address itself, only a DHCP client does); an IPv6 host address (/128)
//   is a DHCPv6 lease; another IPv6 address with a lifetime comes from router
//   advertisements (kernels that give no protocol).
AddressOrigin originOfLinuxAddress(const LinuxAddressFacts& facts);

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
