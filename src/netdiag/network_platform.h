#pragma once
// What the network operations ask the system, one small fetcher each per platform
// (network_windows.cpp, network_linux.cpp). No decisions are made here.

#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/ip_address.h"
#include "netdiag/connection_rules.h"
#include "netdiag/outbound_interface.h"

namespace kv::netdiag {

// The system's interface list in its order, with addresses, hardware addresses and kinds.
Result<std::vector<NetInterface>> listInterfaces();

// Gateway of the interface holding the outbound address, from the system's own table.
Result<IPAddress> defaultGatewayFromAPI();

// Windows only: the gateway line of `ipconfig` for the outbound address.
Result<IPAddress> defaultGatewayFromIpconfig();

// Link speed and duplex of a wired interface; empty texts when unknown.
EthernetLink getEthernetSpeedDuplex(std::string_view ifaceName);

// SSID and receive rate of the current Wi-Fi link. Windows reports the first wireless
// interface's values whatever the name; Linux asks about `ifaceName`.
WifiLink currentWifiInfo(std::string_view ifaceName);

}  // namespace kv::netdiag
