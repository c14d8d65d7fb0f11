// Linux fetchers of the network operations: the link kind from the interface type,
// sysfs for the speed and duplex of a wired link and `iw` for Wi-Fi. The routing table
// in the interface table is the only source of the gateway.

#include <filesystem>

#include "common/small_file.h"
#include "netdiag/connection_rules.h"
#include "netdiag/link_tools.h"
#include "netdiag/network_platform.h"
#include "netdiag/tool_limits.h"
#include "platform/tool.h"

namespace kv::netdiag {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxAttributeFile = 4096;

// Interface names are single path components; anything else is not looked up.
bool safeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

GatewayFallback gatewayFallback() {
    return nullptr;
}

InterfaceKind interfaceKind(const platform::NetworkInterface& iface) {
    return kindFromIfType(iface.ifType);
}

EthernetLink getEthernetSpeedDuplex(std::string_view ifaceName) {
    if (!safeName(ifaceName)) {
        return {};
    }
    const fs::path dir = fs::path("/sys/class/net") / std::string(ifaceName);
    EthernetLink link;
    if (auto speed = readSmallFile(dir / "speed", kMaxAttributeFile)) {
        link.speed = linkSpeedFromSysfs(*speed);
    }
    if (auto duplex = readSmallFile(dir / "duplex", kMaxAttributeFile)) {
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
