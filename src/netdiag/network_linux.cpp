// Linux fetchers of the network operations: getifaddrs for the interfaces, sysfs for the
// link kind, speed and duplex, /proc/net/route for the gateway and `iw` for Wi-Fi.

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/socket_address.h"
#include "common/text.h"
#include "netdiag/connection_rules.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/link_tools.h"
#include "netdiag/network.h"
#include "netdiag/network_platform.h"
#include "netdiag/outbound_interface.h"
#include "netdiag/sockets.h"
#include "netdiag/tool_limits.h"
#include "platform/tool.h"

namespace kv::netdiag {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxAttributeFile = 4096;
constexpr std::size_t kMaxRouteTable = 4 * 1024 * 1024;

// A text file of sysfs or procfs, read up to `limit` bytes; nothing when unreadable.
std::optional<std::string> readSmallFile(const fs::path& path,
                                         std::size_t limit = kMaxAttributeFile) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Interface names are single path components; anything else is not looked up.
bool safeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

InterfaceKind sysfsKind(const std::string& name) {
    if (!safeName(name)) {
        return InterfaceKind::Other;
    }
    const fs::path dir = fs::path("/sys/class/net") / name;
    SysfsLinkFacts facts;
    facts.wireless = pathExists(dir / "wireless") || pathExists(dir / "phy80211");
    facts.tunFlags = pathExists(dir / "tun_flags");
    if (auto type = readSmallFile(dir / "type")) {
        std::string_view text = trimSpace(*type);
        int value = -1;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size()) {
            facts.type = value;
        }
    }
    return kindFromSysfs(facts);
}

std::vector<std::uint8_t> sockaddrBytes(const sockaddr* sa, std::vector<std::uint8_t>* maskOut,
                                        const sockaddr* mask) {
    std::optional<IPAddress> address = decodeSocketAddress(sa);
    if (!address) {
        return {};
    }
    const std::span<const std::uint8_t> octets = address->octets();
    std::optional<IPAddress> netmask = decodeSocketAddress(mask);
    if (netmask) {
        const std::span<const std::uint8_t> maskOctets = netmask->octets();
        if (maskOctets.size() == octets.size()) {
            maskOut->resize(maskOctets.size());
            std::copy(maskOctets.begin(), maskOctets.end(), maskOut->begin());
        }
    }
    std::vector<std::uint8_t> bytes(octets.size());
    std::copy(octets.begin(), octets.end(), bytes.begin());
    return bytes;
}

}  // namespace

Result<std::vector<NetInterface>> listInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return Error(std::string("getifaddrs: ") + std::strerror(errno));
    }
    std::vector<NetInterface> interfaces;
    auto entryFor = [&](const char* name) -> NetInterface& {
        for (NetInterface& iface : interfaces) {
            if (iface.name == name) {
                return iface;
            }
        }
        NetInterface iface;
        iface.name = name;
        interfaces.push_back(std::move(iface));
        return interfaces.back();
    };
    for (ifaddrs* ia = list; ia != nullptr; ia = ia->ifa_next) {
        if (ia->ifa_name == nullptr) {
            continue;
        }
        NetInterface& iface = entryFor(ia->ifa_name);
        // Up means administratively up with a working link, like an operational
        // interface on Windows.
        iface.up = (ia->ifa_flags & IFF_UP) != 0 && (ia->ifa_flags & IFF_RUNNING) != 0;
        iface.loopback = (ia->ifa_flags & IFF_LOOPBACK) != 0;
        if (ia->ifa_addr == nullptr) {
            continue;
        }
        if (ia->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(ia->ifa_addr);
            std::size_t len = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
            bool allZero = true;
            for (std::size_t i = 0; i < len; ++i) {
                allZero = allZero && ll->sll_addr[i] == 0;
            }
            if (!allZero) {
                iface.hardwareAddr.assign(ll->sll_addr, ll->sll_addr + len);
            }
            continue;
        }
        std::vector<std::uint8_t> mask;
        std::vector<std::uint8_t> bytes = sockaddrBytes(ia->ifa_addr, &mask, ia->ifa_netmask);
        if (bytes.empty()) {
            continue;
        }
        iface.addresses.push_back({IPAddress::fromBytes(bytes), std::move(mask)});
    }
    ::freeifaddrs(list);
    for (NetInterface& iface : interfaces) {
        iface.kind = sysfsKind(iface.name);
    }
    return interfaces;
}

Result<IPAddress> defaultGatewayFromAPI() {
    Result<IPAddress> outbound = udpLocalAddressFor("8.8.8.8", "80");
    if (!outbound) {
        return outbound.error();
    }
    Result<std::vector<NetInterface>> interfaces = listInterfaces();
    if (!interfaces) {
        return interfaces.error();
    }
    const NetInterface* holder = nullptr;
    for (const NetInterface& iface : *interfaces) {
        for (const InterfaceAddress& addr : iface.addresses) {
            if (addr.ip == *outbound) {
                holder = &iface;
                break;
            }
        }
        if (holder != nullptr) {
            break;
        }
    }
    if (holder == nullptr) {
        return defaultGatewayNotFound();
    }
    std::optional<std::string> table = readSmallFile("/proc/net/route", kMaxRouteTable);
    if (!table) {
        return Error(std::string("/proc/net/route: ") + std::strerror(errno));
    }
    return defaultGatewayOfInterface(parseProcNetRoute(*table), holder->name);
}

// The routing table is the only source on Linux: there is no second path.
Result<IPAddress> DefaultGatewayIP() {
    return defaultGatewayFromAPI();
}

EthernetLink getEthernetSpeedDuplex(std::string_view ifaceName) {
    if (!safeName(ifaceName)) {
        return {};
    }
    const fs::path dir = fs::path("/sys/class/net") / std::string(ifaceName);
    EthernetLink link;
    if (auto speed = readSmallFile(dir / "speed")) {
        link.speed = linkSpeedFromSysfs(*speed);
    }
    if (auto duplex = readSmallFile(dir / "duplex")) {
        link.duplex = duplexFromSysfs(*duplex);
    }
    return link;
}

WifiLink currentWifiInfo(std::string_view ifaceName) {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Discard;
    options.timeLimit = kIwTimeLimit;
    platform::ToolRun run =
        platform::runTool("iw", {"dev", std::string(ifaceName), "link"}, options);
    if (!run.ok()) {
        return {};
    }
    return parseIwLink(run.output.out);
}

}  // namespace kv::netdiag
