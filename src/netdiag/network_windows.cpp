// Windows fetchers of the network operations: the link kind from the words of the
// interface's name, and the tools `ipconfig`, `powershell` and `netsh`.

#include <chrono>
#include <string>
#include <vector>

#include "netdiag/connection_rules.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/link_tools.h"
#include "netdiag/network_platform.h"
#include "netdiag/tool_limits.h"
#include "platform/interfaces.h"
#include "platform/tool.h"

namespace kv::netdiag {

namespace {

// A tool whose standard output alone is read.
platform::ToolRun runQuietTool(std::string_view program, const std::vector<std::string>& args,
                               std::chrono::milliseconds limit) {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Discard;
    options.timeLimit = limit;
    return platform::runTool(program, args, options);
}

}  // namespace

Result<IPAddress> defaultGatewayFromIpconfig() {
    Result<IPAddress> outbound = platform::outboundAddress();
    if (!outbound) {
        return outbound.error();
    }
    platform::ToolRun run = runQuietTool("ipconfig", {}, kIpconfigTimeLimit);
    if (!run.ok()) {
        return *run.failure;
    }
    return gatewayFromIpconfig(run.output.out, *outbound);
}

GatewayFallback gatewayFallback() {
    return &defaultGatewayFromIpconfig;
}

InterfaceKind interfaceKind(const platform::NetworkInterface& iface) {
    return kindFromName(iface.name);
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
