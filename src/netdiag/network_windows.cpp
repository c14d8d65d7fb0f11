// Windows fetchers of the network operations: the IP helper's adapter table for the
// interfaces and the gateway, and the tools `ipconfig`, `powershell` and `netsh`.

// Winsock must come before the IP helper header.
#include <winsock2.h>
#include <ws2tcpip.h>
// (keep this order)
#include <iphlpapi.h>

#include <cstdint>
#include <vector>

#include "common/socket_address.h"
#include "netdiag/connection_rules.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/link_tools.h"
#include "netdiag/network.h"
#include "netdiag/network_platform.h"
#include "netdiag/outbound_interface.h"
#include "netdiag/tool_limits.h"
#include "platform/tool.h"
#include "platform/windows_text.h"

namespace kv::netdiag {

namespace {

constexpr ULONG kIncludePrefix = 0x10;    // GAA_FLAG_INCLUDE_PREFIX
constexpr ULONG kIncludeGateways = 0x80;  // GAA_FLAG_INCLUDE_GATEWAYS
constexpr ULONG kFirstBufferSize = 15000;
constexpr int kMaxAttempts = 3;

// The adapter table, asked with a buffer of 15000 bytes first and, while the system
// asks for more, at most two more times with the size it asks for.
Result<std::vector<std::uint8_t>> adapterTable(ULONG flags) {
    ULONG size = kFirstBufferSize;
    std::vector<std::uint8_t> buffer;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        // Rounded up to whole 8-byte units so the table's records stay aligned.
        buffer.assign((static_cast<std::size_t>(size) + 7) / 8 * 8, 0);
        ULONG used = size;
        ULONG rc =
            ::GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &used);
        if (rc == NO_ERROR) {
            return buffer;
        }
        if (rc == ERROR_BUFFER_OVERFLOW && used > size && attempt < kMaxAttempts) {
            size = used;
            continue;
        }
        return Error("GetAdaptersAddresses: " + platform::windowsErrorText(rc));
    }
    return Error("GetAdaptersAddresses: " + platform::windowsErrorText(ERROR_BUFFER_OVERFLOW));
}

// A tool whose standard output alone is read.
platform::ToolRun runQuietTool(std::string_view program, const std::vector<std::string>& args,
                               std::chrono::milliseconds limit) {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Discard;
    options.timeLimit = limit;
    return platform::runTool(program, args, options);
}

const IP_ADAPTER_ADDRESSES* firstAdapter(const std::vector<std::uint8_t>& table) {
    return table.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(table.data());
}

// An address of the table: IPv4 when at least 16 bytes long with family AF_INET, IPv6
// when at least 28 bytes long with family AF_INET6; anything else gives nothing.
std::optional<IPAddress> socketAddress(const SOCKET_ADDRESS& sa) {
    if (sa.iSockaddrLength < 0) {
        return std::nullopt;
    }
    return decodeSocketAddress(sa.lpSockaddr, static_cast<std::size_t>(sa.iSockaddrLength));
}

// A mask of `bits` leading ones, 4 or 16 bytes long.
std::vector<std::uint8_t> prefixMask(unsigned bits, std::size_t bytes) {
    std::vector<std::uint8_t> mask(bytes, 0);
    for (std::size_t i = 0; i < bytes && bits > 0; ++i) {
        unsigned take = bits >= 8 ? 8 : bits;
        mask[i] = static_cast<std::uint8_t>(0xFF << (8 - take));
        bits -= take;
    }
    return mask;
}

}  // namespace

Result<std::vector<NetInterface>> listInterfaces() {
    Result<std::vector<std::uint8_t>> table = adapterTable(kIncludePrefix);
    if (!table) {
        return table.error();
    }
    std::vector<NetInterface> interfaces;
    for (const IP_ADAPTER_ADDRESSES* a = firstAdapter(*table); a != nullptr; a = a->Next) {
        NetInterface iface;
        iface.name = a->FriendlyName != nullptr ? platform::fromWide(a->FriendlyName) : "";
        iface.up = a->OperStatus == IfOperStatusUp;
        iface.loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        iface.kind = kindFromName(iface.name);
        ULONG hwLen = a->PhysicalAddressLength;
        if (hwLen > MAX_ADAPTER_ADDRESS_LENGTH) {
            hwLen = MAX_ADAPTER_ADDRESS_LENGTH;
        }
        iface.hardwareAddr.assign(a->PhysicalAddress, a->PhysicalAddress + hwLen);
        for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr;
             u = u->Next) {
            std::optional<IPAddress> ip = socketAddress(u->Address);
            if (!ip) {
                continue;
            }
            std::size_t bytes = u->Address.lpSockaddr->sa_family == AF_INET ? 4 : 16;
            unsigned bits = u->OnLinkPrefixLength;
            if (bits > bytes * 8) {
                bits = static_cast<unsigned>(bytes * 8);
            }
            iface.addresses.push_back({*ip, prefixMask(bits, bytes)});
        }
        interfaces.push_back(std::move(iface));
    }
    return interfaces;
}

Result<IPAddress> defaultGatewayFromAPI() {
    Result<IPAddress> outbound = OutboundIP();
    if (!outbound) {
        return outbound.error();
    }
    Result<std::vector<std::uint8_t>> table = adapterTable(kIncludePrefix | kIncludeGateways);
    if (!table) {
        return table.error();
    }
    std::vector<AdapterAddresses> adapters;
    for (const IP_ADAPTER_ADDRESSES* a = firstAdapter(*table); a != nullptr; a = a->Next) {
        AdapterAddresses entry;
        for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr;
             u = u->Next) {
            if (auto ip = socketAddress(u->Address)) {
                entry.unicast.push_back(*ip);
            }
        }
        for (const IP_ADAPTER_GATEWAY_ADDRESS_LH* g = a->FirstGatewayAddress; g != nullptr;
             g = g->Next) {
            if (auto ip = socketAddress(g->Address)) {
                entry.gateways.push_back(*ip);
            }
        }
        adapters.push_back(std::move(entry));
    }
    return gatewayFromAdapters(*outbound, adapters);
}

Result<IPAddress> defaultGatewayFromIpconfig() {
    Result<IPAddress> outbound = OutboundIP();
    if (!outbound) {
        return outbound.error();
    }
    platform::ToolRun run = runQuietTool("ipconfig", {}, kIpconfigTimeLimit);
    if (!run.ok()) {
        return *run.failure;
    }
    return gatewayFromIpconfig(run.output.out, *outbound);
}

Result<IPAddress> DefaultGatewayIP() {
    return combineGatewayPaths(defaultGatewayFromAPI(), &defaultGatewayFromIpconfig);
}

EthernetLink getEthernetSpeedDuplex(std::string_view ifaceName) {
    platform::ToolRun run = runQuietTool(
        "powershell", {"-NoProfile", "-NonInteractive", "-Command", netAdapterScript(ifaceName)},
        kPowerShellTimeLimit);
    if (!run.ok()) {
        return {};
    }
    return parseNetAdapterOutput(run.output.out);
}

WifiLink currentWifiInfo(std::string_view /*ifaceName*/) {
    // netsh reports every wireless interface; the first SSID and rate printed count.
    platform::ToolRun run = runQuietTool("netsh", {"wlan", "show", "interfaces"}, kNetshTimeLimit);
    if (!run.ok()) {
        return {};
    }
    return parseNetshInterfaces(run.output.out);
}

}  // namespace kv::netdiag
