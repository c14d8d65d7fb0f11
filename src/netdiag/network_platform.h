#pragma once
// What the network operations ask the system beyond the interface table, one small
// fetcher each per platform (network_windows.cpp, network_linux.cpp). No decisions are
// made here.

#include <string_view>

#include "common/error.h"
#include "common/ip_address.h"
#include "netdiag/connection_rules.h"
#include "platform/network_interface.h"

namespace kv::netdiag {

// Gateway of the interface holding the outbound address, from the system's own table.
Result<IPAddress> defaultGatewayFromAPI();

// The second way to the gateway when the table gives none: `ipconfig` on Windows; none
// (nullptr) on Linux, whose routing table is the only source.
using GatewayFallback = Result<IPAddress> (*)();
GatewayFallback gatewayFallback();

// The gateway line of `ipconfig` for the outbound address (Windows builds only).
Result<IPAddress> defaultGatewayFromIpconfig();

// The kind of link an interface is: from the words of its name on Windows, from its
// interface type on Linux (whose names carry no such words).
InterfaceKind interfaceKind(const platform::NetworkInterface& iface);

// Link speed and duplex of a wired interface; empty texts when unknown.
EthernetLink getEthernetSpeedDuplex(std::string_view ifaceName);

// SSID and receive rate of the current Wi-Fi link. Windows reports the first wireless
// interface's values whatever the name; Linux asks about `ifaceName`.
WifiLink currentWifiInfo(std::string_view ifaceName);

}  // namespace kv::netdiag
