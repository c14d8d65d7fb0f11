/*
 * Joins the platform's queries to the rule functions that interpret them, keeping nothing between
 * calls. Where an interface or a gateway has to be matched, the outbound address is fetched first
 * and its failure is returned before the interfaces are listed.
 */
#include "netdiag/network.h"

#include "netdiag/connection_rules.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/network_platform.h"
#include "netdiag/outbound_interface.h"
#include "platform/interfaces.h"

namespace kv::netdiag {

Result<IPAddress> OutboundIP() {
    return platform::outboundAddress();
}

Result<OutboundInterfaceInfo> GetOutboundInterfaceInfo() {
    Result<IPAddress> ip = OutboundIP();
    if (!ip) {
        return ip.error();
    }
    Result<std::vector<platform::NetworkInterface>> interfaces = platform::listNetworkInterfaces();
    // A failed listing still gives the caller the address, with MaskBits 0 and HardwareAddr empty.
    if (!interfaces) {
        OutboundInterfaceInfo info;
        info.IP = *ip;
        return info;
    }
    return outboundInterfaceInfo(*ip, *interfaces);
}

Result<IPAddress> defaultGatewayFromAPI() {
    Result<IPAddress> outbound = OutboundIP();
    if (!outbound) {
        return outbound.error();
    }
    Result<std::vector<platform::NetworkInterface>> interfaces = platform::listNetworkInterfaces();
    if (!interfaces) {
        return interfaces.error();
    }
    return gatewayOfHolder(*outbound, *interfaces);
}

Result<IPAddress> DefaultGatewayIP() {
    // gatewayFallback() hands over a function and not a result, so the second look-up has not run
    // when the two paths are combined.
    return combineGatewayPaths(defaultGatewayFromAPI(), gatewayFallback());
}

ConnectionInfo DetectConnectionType() {
    Result<std::vector<platform::NetworkInterface>> interfaces = platform::listNetworkInterfaces();
    if (!interfaces) {
        return {};
    }
    return connectionFromChoice(chooseConnection(*interfaces, &interfaceKind),
                                &getEthernetSpeedDuplex, &currentWifiInfo);
}

}  // namespace kv::netdiag
