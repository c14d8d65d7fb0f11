#include "netdiag/gateway_rules.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/text.h"
#include "netdiag/line_scan.h"
#include "netdiag/network.h"
#include "netdiag/patterns.h"

namespace kv::netdiag {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Little-endian 32-bit hexadecimal field of /proc/net/route as an IPv4 address.
std::optional<IPAddress> routeAddress(std::string_view hex) {
    if (hex.size() != 8) {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec != std::errc() || end != hex.data() + hex.size()) {
        return std::nullopt;
    }
    return IPAddress::v4(
        static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
        static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 24) & 0xFF));
}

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
        if (pos > start) {
            out.push_back(line.substr(start, pos - start));
        }
    }
    return out;
}

// The gateway label of `ipconfig` in English, Czech, Slovak, German, Polish, Hungarian,
// French, Spanish and Italian.
constexpr std::array<std::string_view, 9> kGatewayKeywords = {
    "default gateway", "výchozí brána", "predvolená brána", "standardgateway",     "brama domyślna",
    "alapértelmezett", "passerelle",    "puerta de enlace", "gateway predefinita",
};

}  // namespace

Error adapterHasNoGateway() {
    return Error("adapter has no gateway", std::string(kNoGatewayOnAdapter));
}

Error defaultGatewayNotFound() {
    return Error("default gateway not found", std::string(kGatewayNotFound));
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
        return adapterHasNoGateway();
    }
    return defaultGatewayNotFound();
}

Result<IPAddress> gatewayFromIpconfig(std::string_view output, const IPAddress& outbound) {
    const std::string outboundText = outbound.toString();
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
            if (auto text = ipv4Regex.find(line)) {
                if (auto ip = IPAddress::parse(*text)) {
                    gateway = *ip;
                    return false;
                }
            }
        }
        return true;
    });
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
    if (fromAPI.ok() && !fromAPI->empty()) {
        return fromAPI;
    }
    return fallback();
}

std::vector<RouteEntry> parseProcNetRoute(std::string_view text) {
    std::vector<RouteEntry> routes;
    (void)scanLines(text, [&](std::string_view line) {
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
        if (best == nullptr || r.metric < best->metric) {
            best = &r;
        }
    }
    if (best == nullptr) {
        return adapterHasNoGateway();
    }
    return best->gateway;
}

}  // namespace kv::netdiag
