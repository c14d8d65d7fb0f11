#include "netdiag/network.h"

#include "netdiag/connection_rules.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/link_tools.h"
#include "netdiag/network_platform.h"
#include "netdiag/outbound_interface.h"
#include "netdiag/sockets.h"

namespace kv::netdiag {

Result<IPAddress> OutboundIP() {
    return udpLocalAddressFor("8.8.8.8", "80");
}

Result<OutboundInterfaceInfo> GetOutboundInterfaceInfo() {
    Result<IPAddress> ip = OutboundIP();
    if (!ip) {
        return ip.error();
    }
    Result<std::vector<NetInterface>> interfaces = listInterfaces();
    if (!interfaces) {
        OutboundInterfaceInfo info;
        info.IP = *ip;
        return info;
    }
    return matchOutboundInterface(*ip, *interfaces);
}

ConnectionInfo DetectConnectionType() {
    Result<std::vector<NetInterface>> interfaces = listInterfaces();
    if (!interfaces) {
        return {};
    }
    return connectionFromChoice(chooseConnection(*interfaces), &getEthernetSpeedDuplex,
                                &currentWifiInfo);
}

}  // namespace kv::netdiag
