/*
 * Turns interface records and the text of system tools into network answers, with no system calls
 * of its own; link details come in through callbacks. For the connection kind, chooseConnection
 * picks an interface and connectionFromChoice fills in its details. For the gateway, rows from
 * parseProcNetRoute feed defaultGatewayOfInterface, while adapter records and ipconfig text have
 * their own readers, and combineGatewayPaths ranks two results. Nothing is remembered between
 * calls. The link readers report a missing value as an empty string, whereas the gateway look-ups
 * return one of two distinct errors.
 */
#include "netdiag/network_rules.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>

#include "common/text.h"
#include "netdiag/line_scan.h"
#include "netdiag/patterns.h"

namespace kv::netdiag {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The IPv4 part of a mask given for an IPv4 address (a sixteen-byte mask is read by
// its last four bytes).
std::optional<std::array<std::uint8_t, 4>> ipv4MaskPart(std::span<const std::uint8_t> mask) {
    // Any length other than 4 or 16 gives nothing, and networkContains then treats the address as
    // no match.
    if (mask.size() == 4) {
        return std::array<std::uint8_t, 4>{mask[0], mask[1], mask[2], mask[3]};
    }
    if (mask.size() == 16) {
        return std::array<std::uint8_t, 4>{mask[12], mask[13], mask[14], mask[15]};
    }
    return std::nullopt;
}

bool networkContains(const InterfaceAddress& addr, const IPAddress& ip) {
    if (!addr.ip.is4() || !ip.is4()) {
        return false;
    }
    auto mask = ipv4MaskPart(addr.mask);
    if (!mask) {
        return false;
    }
    auto a = addr.ip.v4Bytes();
    auto b = ip.v4Bytes();
    for (std::size_t i = 0; i < 4; ++i) {
        if ((a[i] & (*mask)[i]) != (b[i] & (*mask)[i])) {
            return false;
        }
    }
    return true;
}

// Little-endian 32-bit hexadecimal field of /proc/net/route as an IPv4 address.
std::optional<IPAddress> routeAddress(std::string_view hex) {
    if (hex.size() != 8) {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // Checking the end as well as the error rejects text that merely begins with hexadecimal
    // digits. Eight digits always fit in 32 bits.
    if (ec != std::errc() || end != hex.data() + hex.size()) {
        return std::nullopt;
    }
    // The lowest byte is the first octet: "0100A8C0" reads as 0x0100A8C0, whose bytes from the low
    // end are C0, A8, 00 and 01, giving 192.168.0.1.
    return IPAddress::v4(
        static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
        static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 24) & 0xFF));
}

// Splits at runs of spaces and tabs, so padding never yields an empty field. The views point into
// `line` and are valid only as long as its text.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
            ++pos;
        }
        // Trailing blanks leave pos equal to start at the end of the line; without this test they
        // would add an empty last field.
        if (pos > start) {
            out.push_back(line.substr(start, pos - start));
        }
    }
    return out;
}

// Splits "key: value" at the first ":"; nothing when there is no ":".
std::optional<std::string_view> valueAfterColon(std::string_view line) {
    // Splitting at the first colon keeps later ones in the value, so an SSID such as "a:b"
    // survives whole.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    return trimSpace(line.substr(colon + 1));
}

// Entries must be in lower case, because lineMatchesGateway lowers the line and not the keywords.
// Some are only part of a label, which is enough for a substring search.
constexpr std::array<std::string_view, 9> kGatewayKeywords = {
    "default gateway", "výchozí brána", "predvolená brána", "standardgateway",     "brama domyślna",
    "alapértelmezett", "passerelle",    "puerta de enlace", "gateway predefinita",
};

}  // namespace

// Used when the interface or adapter is settled but offers no usable IPv4 gateway, including when
// the route table has no default route for it.
Error adapterHasNoGateway() {
    return Error("adapter has no gateway", std::string(kNoGatewayOnAdapter));
}

// Used when no adapter holds the outbound address, or when the ipconfig text was scanned without
// finding a gateway.
Error defaultGatewayNotFound() {
    return Error("default gateway not found", std::string(kGatewayNotFound));
}

std::string_view connectionTypeText(ConnectionType type) {
    switch (type) {
        case ConnectionType::Ethernet:
            return "Ethernet";
        case ConnectionType::WiFi:
            return "WiFi";
        case ConnectionType::DialupVPN:
            return "Dialup/VPN";
        case ConnectionType::Unknown:
            // Leaving the switch shares the final return with values outside the enumeration.
            break;
    }
    return "Unknown";
}

bool lineMatchesGateway(std::string_view line) {
    std::string lowered = asciiLower(line);
    for (std::string_view keyword : kGatewayKeywords) {
        if (contains(lowered, keyword)) {
            return true;
        }
    }
    return false;
}

int canonicalMaskBits(std::span<const std::uint8_t> mask) {
    int ones = 0;
    bool zeroSeen = false;
    for (std::uint8_t byte : mask) {
        for (int bit = 7; bit >= 0; --bit) {
            bool one = ((byte >> bit) & 1) != 0;
            if (one && zeroSeen) {
                return 0;
            }
            if (one) {
                ++ones;
            } else {
                zeroSeen = true;
            }
        }
    }
    return ones;
}

std::string formatHardwareAddr(std::span<const std::uint8_t> addr) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < addr.size(); ++i) {
        if (i > 0) {
            out += ':';
        }
        // The high half of the byte goes first and leading zeros stay, so the bytes 10 and 255
        // become "0a:ff".
        out += kHex[addr[i] >> 4];
        out += kHex[addr[i] & 0xF];
    }
    return out;
}

OutboundInterfaceInfo matchOutboundInterface(const IPAddress& outbound,
                                             const std::vector<NetInterface>& interfaces) {
    OutboundInterfaceInfo info;
    info.IP = outbound;
    for (const NetInterface& iface : interfaces) {
        if (!iface.addressesKnown) {
            continue;
        }
        for (const InterfaceAddress& addr : iface.addresses) {
            // The match is by network and not by equal address, and the first one wins even if a
            // later network is narrower. An IPv6 outbound address matches nothing here, so the
            // result then carries the IP alone.
            if (networkContains(addr, outbound)) {
                info.MaskBits = canonicalMaskBits(addr.mask);
                info.HardwareAddr = formatHardwareAddr(iface.hardwareAddr);
                return info;
            }
        }
    }
    return info;
}

InterfaceKind kindFromName(std::string_view name) {
    std::string lowered = asciiLower(name);
    // The order of the tests decides names with several words: "vEthernet (WiFi)" is WiFi although
    // it also contains "ethernet", and "Ethernet VPN" is DialupVPN.
    if (contains(lowered, "wi-fi") || contains(lowered, "wifi") || contains(lowered, "wireless")) {
        return InterfaceKind::WiFi;
    }
    if (contains(lowered, "vpn") || contains(lowered, "ppp") || contains(lowered, "dialup")) {
        return InterfaceKind::DialupVPN;
    }
    if (contains(lowered, "ethernet") || contains(lowered, "eth")) {
        return InterfaceKind::Wired;
    }
    return InterfaceKind::Other;
}

// List order matters: Wired then WiFi gives Ethernet, WiFi then Wired gives WiFi, and WiFi then
// DialupVPN gives DialupVPN. Wired then DialupVPN gives Ethernet, since the wired interface
// returns before the other is seen.
ConnectionChoice chooseConnection(const std::vector<NetInterface>& interfaces) {
    const NetInterface* wifi = nullptr;
    for (const NetInterface& iface : interfaces) {
        if (!iface.up || iface.loopback) {
            continue;
        }
        switch (iface.kind) {
            case InterfaceKind::WiFi:
                // Only remembered, because a later DialupVPN interface may still take over. The
                // pointer refers into `interfaces`, which stays unchanged during the walk.
                wifi = &iface;
                break;
            case InterfaceKind::DialupVPN:
                return {ConnectionType::DialupVPN, iface.name};
            case InterfaceKind::Wired:
                if (wifi == nullptr) {
                    return {ConnectionType::Ethernet, iface.name};
                }
                break;
            case InterfaceKind::Other:
                break;
        }
    }
    if (wifi != nullptr) {
        return {ConnectionType::WiFi, wifi->name};
    }
    return {};
}

// At most one callback runs, and only for its own connection type, so a DialupVPN or Unknown
// choice costs no link query. Unknown also leaves Interface empty.
ConnectionInfo connectionFromChoice(
    const ConnectionChoice& choice,
    const std::function<EthernetLink(std::string_view)>& ethernetLink,
    const std::function<WifiLink(std::string_view)>& wifiLink) {
    ConnectionInfo info;
    info.Type = choice.type;
    switch (choice.type) {
        case ConnectionType::Ethernet: {
            info.Interface = choice.interfaceName;
            EthernetLink link = ethernetLink(choice.interfaceName);
            info.LinkSpeed = link.speed;
            info.Duplex = link.duplex;
            break;
        }
        case ConnectionType::WiFi: {
            info.Interface = choice.interfaceName;
            WifiLink link = wifiLink(choice.interfaceName);
            info.SSID = link.ssid;
            info.LinkSpeed = link.receiveRate;
            break;
        }
        case ConnectionType::DialupVPN:
            info.Interface = choice.interfaceName;
            break;
        case ConnectionType::Unknown:
            break;
    }
    return info;
}

Result<IPAddress> gatewayFromAdapters(const IPAddress& outbound,
                                      const std::vector<AdapterAddresses>& adapters) {
    for (const AdapterAddresses& adapter : adapters) {
        bool holdsOutbound = false;
        for (const IPAddress& ip : adapter.unicast) {
            if (ip == outbound) {
                holdsOutbound = true;
                break;
            }
        }
        if (!holdsOutbound) {
            continue;
        }
        for (const IPAddress& gw : adapter.gateways) {
            if (gw.is4()) {
                return gw;
            }
        }
        // The first adapter holding the address decides. Having no IPv4 gateway there is an error,
        // and later adapters are not tried.
        return adapterHasNoGateway();
    }
    return defaultGatewayNotFound();
}

Result<IPAddress> gatewayFromIpconfig(std::string_view output, const IPAddress& outbound) {
    const std::string outboundText = outbound.toString();
    // Both flags fall at a blank line, and a new heading clears foundOutbound, so an address seen
    // in one block cannot vouch for a gateway in another. Within a block the address has to come
    // before the gateway line.
    bool inAdapterBlock = false;
    bool foundOutbound = false;
    std::optional<IPAddress> gateway;
    Status scan = scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        if (line.empty()) {
            inAdapterBlock = false;
            foundOutbound = false;
            return true;
        }
        if (line.back() == ':' && !contains(line, "IPv4")) {
            inAdapterBlock = true;
            foundOutbound = false;
            return true;
        }
        if (!inAdapterBlock) {
            return true;
        }
        if (!foundOutbound && contains(line, outboundText)) {
            foundOutbound = true;
        } else if (foundOutbound && lineMatchesGateway(line)) {
            // A gateway line without a parsable IPv4 address, such as one showing only an IPv6
            // address, does not end the scan.
            if (auto text = ipv4Regex.find(line)) {
                if (auto ip = IPAddress::parse(*text)) {
                    gateway = *ip;
                    return false;
                }
            }
        }
        return true;
    });
    // Tested before the scan status, so a gateway already found is returned whatever the scan
    // reports.
    if (gateway) {
        return *gateway;
    }
    if (!scan) {
        return scan.error();
    }
    return defaultGatewayNotFound();
}

Result<IPAddress> combineGatewayPaths(Result<IPAddress> fromAPI,
                                      const std::function<Result<IPAddress>()>& fallback) {
    // A successful but empty address counts as no answer. The first path's error is dropped, and
    // the caller sees the fallback's result even when that is an error too.
    if (fromAPI.ok() && !fromAPI->empty()) {
        return fromAPI;
    }
    return fallback();
}

std::string netAdapterScript(std::string_view ifaceName) {
    std::string escaped;
    for (char c : ifaceName) {
        escaped += c;
        if (c == '\'') {
            escaped += '\'';
        }
    }
    return "(Get-NetAdapter -Name '" + escaped +
           "' -ErrorAction SilentlyContinue | Select-Object LinkSpeed, FullDuplex) | "
           "ConvertTo-Json -Compress";
}

EthernetLink parseNetAdapterOutput(std::string_view output) {
    EthernetLink link;
    std::string_view text = trimSpace(output);
    if (!contains(text, "LinkSpeed")) {
        return link;
    }
    if (auto speed = linkSpeedRegex.find(text)) {
        link.speed = std::string(*speed);
    }
    // The literal has no space after the colon, so it depends on the -Compress switch in
    // netAdapterScript. Any value other than true or false leaves duplex empty.
    if (contains(text, "\"FullDuplex\":true")) {
        link.duplex = "FDX";
    } else if (contains(text, "\"FullDuplex\":false")) {
        link.duplex = "HDX";
    }
    return link;
}

WifiLink parseNetshInterfaces(std::string_view output) {
    WifiLink link;
    bool haveSSID = false;
    bool haveRate = false;
    // The reading has no line limit of its own; a too-long line ends it.
    (void)scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        // The flag, not the text, marks the SSID as read, so an empty first value still counts and
        // a later interface cannot replace it. The rate below works the same way.
        if (!haveSSID && startsWithFold(line, "ssid")) {
            if (auto value = valueAfterColon(line)) {
                link.ssid = std::string(*value);
                haveSSID = true;
            }
        }
        if (!haveRate && startsWithFold(line, "receive rate")) {
            if (auto value = valueAfterColon(line)) {
                link.receiveRate = std::string(*value);
                haveRate = true;
            }
        }
        return true;
    });
    return link;
}

WifiLink parseIwLink(std::string_view output) {
    WifiLink link;
    (void)scanLines(output, [&](std::string_view raw) {
        std::string_view line = trimSpace(raw);
        // Here emptiness marks a value as unread, so a later line can still fill in an SSID that
        // came out blank.
        if (link.ssid.empty() && line.starts_with("SSID:")) {
            link.ssid = std::string(trimSpace(line.substr(5)));
        } else if (link.receiveRate.empty() && line.starts_with("rx bitrate:")) {
            std::string_view rest = trimSpace(line.substr(11));
            std::size_t end = 0;
            while (end < rest.size() &&
                   ((rest[end] >= '0' && rest[end] <= '9') || rest[end] == '.')) {
                ++end;
            }
            // The unit must follow the number directly: "rx bitrate: 866.7 MBit/s VHT-MCS 9" gives
            // "866.7", while another unit leaves the rate empty.
            if (end > 0 && rest.substr(end).starts_with(" MBit/s")) {
                link.receiveRate = std::string(rest.substr(0, end));
            }
        }
        return true;
    });
    return link;
}

std::vector<RouteEntry> parseProcNetRoute(std::string_view text) {
    std::vector<RouteEntry> routes;
    (void)scanLines(text, [&](std::string_view line) {
        // Index 7, the mask, is the highest one read below, hence the minimum of eight fields.
        std::vector<std::string_view> f = fields(line);
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        if (f.size() < 8) {
            return true;
        }
        auto dest = routeAddress(f[1]);
        auto gw = routeAddress(f[2]);
        auto mask = routeAddress(f[7]);
        unsigned flags = 0;
        long metric = 0;
        // Flags are hexadecimal but the metric is decimal, so "0003" gives 3 and "100" gives one
        // hundred. The end pointers are checked below to refuse trailing characters.
        auto [fe, fec] = std::from_chars(f[3].data(), f[3].data() + f[3].size(), flags, 16);
        auto [me, mec] = std::from_chars(f[6].data(), f[6].data() + f[6].size(), metric);
        if (!dest || !gw || !mask || fec != std::errc() || fe != f[3].data() + f[3].size() ||
            mec != std::errc() || me != f[6].data() + f[6].size()) {
            return true;  // the header line, or a row this reader does not understand
        }
        routes.push_back({std::string(f[0]), *dest, *gw, *mask, flags, metric});
        return true;
    });
    return routes;
}

Result<IPAddress> defaultGatewayOfInterface(const std::vector<RouteEntry>& routes,
                                            std::string_view iface) {
    constexpr unsigned kRouteUp = 0x1;       // RTF_UP
    constexpr unsigned kRouteGateway = 0x2;  // RTF_GATEWAY
    const IPAddress any = IPAddress::v4(0, 0, 0, 0);
    const RouteEntry* best = nullptr;
    for (const RouteEntry& r : routes) {
        if (r.iface != iface || !(r.destination == any) || !(r.mask == any) ||
            (r.flags & kRouteUp) == 0 || (r.flags & kRouteGateway) == 0 || r.gateway == any) {
            continue;
        }
        // The strict comparison keeps the earlier row when metrics are equal.
        if (best == nullptr || r.metric < best->metric) {
            best = &r;
        }
    }
    if (best == nullptr) {
        return adapterHasNoGateway();
    }
    return best->gateway;
}

InterfaceKind kindFromSysfs(const SysfsLinkFacts& facts) {
    constexpr int kEther = 1;     // ARPHRD_ETHER
    constexpr int kPPP = 512;     // ARPHRD_PPP
    constexpr int kNone = 65534;  // ARPHRD_NONE: tun and WireGuard devices
    // Wireless comes first because Wi-Fi devices commonly report the Ethernet type as well. The
    // tun_flags test precedes kEther for the same reason: tap devices carry that type too.
    if (facts.wireless) {
        return InterfaceKind::WiFi;
    }
    if (facts.tunFlags || facts.type == kPPP || facts.type == kNone) {
        return InterfaceKind::DialupVPN;
    }
    if (facts.type == kEther) {
        return InterfaceKind::Wired;
    }
    return InterfaceKind::Other;
}

std::string linkSpeedFromSysfs(std::string_view speedText) {
    std::string_view text = trimSpace(speedText);
    long long mbps = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mbps);
    // The kernel prints -1 (or 4294967295 on old kernels) when the speed is unknown.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || mbps <= 0 ||
        mbps >= 4294967295LL) {
        return {};
    }
    // Below 1000 the number is kept as it is: 100 gives "100 Mbps".
    if (mbps < 1000) {
        return decimal(mbps) + " Mbps";
    }
    std::string out = decimal(mbps / 1000);
    // Further digits are cut off, not rounded: 2500 gives tenths 5 and "2.5 Gbps", 1000 gives "1
    // Gbps", and 1250 gives "1.2 Gbps".
    long long tenths = (mbps % 1000) / 100;
    if (tenths != 0) {
        out += '.';
        out += static_cast<char>('0' + tenths);
    }
    return out + " Gbps";
}

std::string duplexFromSysfs(std::string_view duplexText) {
    // Trimming removes the newline that sysfs puts after the value, without which neither
    // comparison would match.
    std::string_view text = trimSpace(duplexText);
    if (text == "full") {
        return "FDX";
    }
    if (text == "half") {
        return "HDX";
    }
    return {};
}

}  // namespace kv::netdiag
