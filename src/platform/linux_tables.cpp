/*
 * Turns the numbers and text Linux gives about links, addresses and routes into the interface
 * table's terms, keeping no state between calls. Routes take two steps: a parser makes rows from a
 * table's text, leaving out a row when a field it needs cannot be read, and defaultGatewaysOf then
 * picks and orders the gateways of one interface. The link and address functions are chains of
 * tests in which the first match wins, so the order of the tests is part of the result.
 */
#include "platform/linux_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "common/text.h"
#include "platform/interfaces.h"
#include "platform/network_interface.h"

namespace kv::platform {

namespace {

// ARPHRD_* values of <net/if_arp.h>.
constexpr int kArpEther = 1;
constexpr int kArpPPP = 512;
constexpr int kArpTunnel = 768;   // IP-in-IP
constexpr int kArpTunnel6 = 769;  // IPv6-in-IPv6
constexpr int kArpLoopback = 772;
constexpr int kArpSit = 776;
constexpr int kArpIPGRE = 778;
constexpr int kArpNone = 65534;

constexpr unsigned kRouteUp = 0x1;       // RTF_UP
constexpr unsigned kRouteGateway = 0x2;  // RTF_GATEWAY

// The blank- or tab-separated fields of a line.
std::vector<std::string_view> fields(std::string_view line) {
    // The views point into the caller's text and are valid only as long as it is.
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
            ++pos;
        }
        // Blanks at the end of the line bring the loop here with nothing read; that must not count
        // as a field.
        if (pos > start) {
            out.push_back(line.substr(start, pos - start));
        }
    }
    return out;
}

template <class T>
std::optional<T> number(std::string_view text, int base) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it cannot use, so "12x" would pass as 12 without the
    // check of the end. A value too large for T is refused through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The little-endian 32-bit hexadecimal address of /proc/net/route.
std::optional<IPAddress> routeAddress4(std::string_view hex) {
    if (hex.size() != 8) {
        return std::nullopt;
    }
    auto v = number<std::uint32_t>(hex, 16);
    if (!v) {
        return std::nullopt;
    }
    // The lowest byte is the first octet: "0101A8C0" has C0, A8, 01, 01 from the bottom up and
    // gives 192.168.1.1.
    return IPAddress::v4(
        static_cast<std::uint8_t>(*v & 0xFF), static_cast<std::uint8_t>((*v >> 8) & 0xFF),
        static_cast<std::uint8_t>((*v >> 16) & 0xFF), static_cast<std::uint8_t>((*v >> 24) & 0xFF));
}

// The 32 hexadecimal digits of an address in /proc/net/ipv6_route, in network order.
std::optional<IPAddress> routeAddress6(std::string_view hex) {
    // The exact length also keeps every substr of the loop below within the text.
    if (hex.size() != 32) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        auto byte = number<unsigned>(hex.substr(2 * i, 2), 16);
        if (!byte) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(*byte);
    }
    return IPAddress::fromBytes(bytes);
}

bool allZero(const IPAddress& ip) {
    const std::span<const std::uint8_t> octets = ip.octets();
    return std::all_of(octets.begin(), octets.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::uint32_t ifTypeOfLinuxLink(const LinuxLinkFacts& facts) {
    // Wireless and tun come before the link type because such links can report the Ethernet type
    // as well: a tap device does, and the switch below would call it Ethernet.
    if (facts.wireless) {
        return kIfTypeWiFi;
    }
    if (facts.tunFlags || facts.type == kArpNone || facts.type == kArpTunnel ||
        facts.type == kArpTunnel6 || facts.type == kArpSit || facts.type == kArpIPGRE) {
        return kIfTypeTunnel;
    }
    switch (facts.type) {
        case kArpPPP:
            return kIfTypePPP;
        case kArpLoopback:
            return kIfTypeSoftwareLoopback;
        case kArpEther:
            return kIfTypeEthernet;
        default:
            return kIfTypeOther;
    }
}

AddressOrigin originOfLinuxAddress(const LinuxAddressFacts& facts) {
    // IFAPROT_* and IFA_F_* of <linux/if_addr.h>.
    constexpr unsigned kProtoLoopback = 1;
    constexpr unsigned kProtoRouterAdvertisement = 2;
    constexpr unsigned kProtoLinkLocal = 3;
    constexpr std::uint32_t kTemporary = 0x01;  // IPv6 only (IPv4: secondary)
    constexpr std::uint32_t kPermanent = 0x80;
    constexpr std::uint32_t kManageTemporary = 0x100;
    constexpr std::uint32_t kStablePrivacy = 0x800;

    const bool privacy = facts.ipv6 && (facts.flags & (kTemporary | kStablePrivacy)) != 0;
    // The protocol is asked before the flags, since the kernel's own loopback and link-local
    // addresses are normally permanent too and would otherwise come out as Manual. A protocol of
    // 0, or one not listed, falls through to the tests on flags and prefix.
    switch (facts.protocol) {
        case kProtoLoopback:
            return AddressOrigin::WellKnown;
        case kProtoRouterAdvertisement:
            return privacy ? AddressOrigin::Random : AddressOrigin::LinkLayerAddress;
        case kProtoLinkLocal:
            return privacy ? AddressOrigin::Random : AddressOrigin::LinkLayerAddress;
        default:
            break;
    }
    // This must stay ahead of the permanent test for the same reason, here for kernels that give
    // no protocol.
    if (facts.ipv6 && facts.linkLocal) {
        return privacy ? AddressOrigin::Random : AddressOrigin::LinkLayerAddress;
    }
    if ((facts.flags & kPermanent) != 0) {
        return AddressOrigin::Manual;
    }
    // From here on the address has a lifetime, and for IPv4 that alone settles it.
    if (!facts.ipv6) {
        return AddressOrigin::DHCP;
    }
    if (privacy) {
        return AddressOrigin::Random;
    }
    // A /128 without the manage-temporary flag counts as a lease; a /64, or a /128 with that flag,
    // goes on to the last return.
    if ((facts.flags & kManageTemporary) == 0 && facts.prefixLength == 128) {
        return AddressOrigin::DHCP;
    }
    return AddressOrigin::LinkLayerAddress;
}

int operStatusOfLinuxLink(unsigned operstate) {
    // IF_OPER_UNKNOWN, NOTPRESENT, DOWN, LOWERLAYERDOWN, TESTING, DORMANT, UP.
    constexpr std::array<int, 7> kRfc2863 = {4, 6, 2, 7, 3, 5, 1};
    // The kernel's value is the index: 6 (up) gives 1 and 2 (down) gives 2. A value beyond the
    // table gives 4, unknown, the same as 0.
    return operstate < kRfc2863.size() ? kRfc2863[operstate] : 4;
}

std::vector<RouteEntry> parseProcNetRoute(std::string_view text) {
    std::vector<RouteEntry> routes;
    for (std::string_view line : splitLines(text)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        const std::vector<std::string_view> f = fields(line);
        // The mask in f[7] is the last column read, so eight fields are enough and further ones
        // are ignored.
        if (f.size() < 8) {
            continue;
        }
        auto dest = routeAddress4(f[1]);
        auto gw = routeAddress4(f[2]);
        auto mask = routeAddress4(f[7]);
        auto flags = number<unsigned>(f[3], 16);
        // The metric is decimal in this table, while the flags beside it are hexadecimal.
        auto metric = number<std::int64_t>(f[6], 10);
        if (!dest || !gw || !mask || !flags || !metric) {
            continue;  // the header line, or a row this reader does not understand
        }
        routes.push_back(
            {std::string(f[0]), *dest, prefixLengthOfMask(mask->octets()), *gw, *flags, *metric});
    }
    return routes;
}

std::vector<RouteEntry> parseProcNetIpv6Route(std::string_view text) {
    std::vector<RouteEntry> routes;
    for (std::string_view line : splitLines(text)) {
        // Destination DestPrefix Source SourcePrefix NextHop Metric RefCnt Use Flags Iface
        const std::vector<std::string_view> f = fields(line);
        if (f.size() < 10) {
            continue;
        }
        auto dest = routeAddress6(f[0]);
        // The numbers of this table are hexadecimal, the prefix length too: "40" is 64 and "80" is
        // 128, the largest accepted.
        auto prefix = number<int>(f[1], 16);
        auto gw = routeAddress6(f[4]);
        auto metric = number<std::int64_t>(f[5], 16);
        auto flags = number<unsigned>(f[8], 16);
        if (!dest || !prefix || *prefix > 128 || !gw || !metric || !flags) {
            continue;
        }
        routes.push_back({std::string(f[9]), *dest, *prefix, *gw, *flags, *metric});
    }
    return routes;
}

std::vector<IPAddress> defaultGatewaysOf(const std::vector<RouteEntry>& routes,
                                         std::string_view iface) {
    // Pointers into `routes` avoid copying the rows; they stay valid because the list is not
    // changed here.
    std::vector<const RouteEntry*> chosen;
    for (const RouteEntry& r : routes) {
        if (r.iface == iface && r.prefixLength == 0 && allZero(r.destination) &&
            (r.flags & kRouteUp) != 0 && (r.flags & kRouteGateway) != 0 && !allZero(r.gateway)) {
            chosen.push_back(&r);
        }
    }
    // Metrics 600, 100, 100 come out as the two rows of 100 in table order, then 600; a plain sort
    // could swap the equal ones.
    std::stable_sort(chosen.begin(), chosen.end(), [](const RouteEntry* a, const RouteEntry* b) {
        return a->metric < b->metric;
    });
    std::vector<IPAddress> gateways;
    // Duplicates stay: a gateway named by two chosen routes is listed twice.
    for (const RouteEntry* r : chosen) {
        gateways.push_back(r->gateway);
    }
    return gateways;
}

}  // namespace kv::platform
