#pragma once
// Reading the tools that report link details: the PowerShell adapter query (wired speed
// and duplex), `netsh wlan show interfaces` and `iw dev <if> link` (Wi-Fi SSID and
// receive rate).

#include <string>
#include <string_view>

#include "netdiag/connection_rules.h"

namespace kv::netdiag {

// The PowerShell script that prints the link speed and duplex of one adapter; single
// quotes in the name are doubled.
std::string netAdapterScript(std::string_view ifaceName);

// Link speed and duplex from the compressed JSON that script prints.
EthernetLink parseNetAdapterOutput(std::string_view output);

// SSID and receive rate from `netsh wlan show interfaces`.
WifiLink parseNetshInterfaces(std::string_view output);

// SSID and receive rate from `iw dev <if> link`.
WifiLink parseIwLink(std::string_view output);

}  // namespace kv::netdiag
