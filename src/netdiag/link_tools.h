#pragma once
// Reading the tools that report link details: the PowerShell adapter query (wired speed
// and duplex), `netsh wlan show interfaces` and `iw dev <if> link` (Wi-Fi SSID and
// receive rate).

#include <string>
#include <string_view>

#include "netdiag/connection_rules.h"

namespace kv::netdiag {

// `text` as a PowerShell single-quoted string: in quotes, with every quote mark PowerShell
// ends such a string at (the apostrophe and U+2018 to U+201B) doubled.
std::string powerShellSingleQuoted(std::string_view text);

// The PowerShell script that prints the link speed and duplex of one adapter, the name
// given as a single-quoted string.
std::string netAdapterScript(std::string_view ifaceName);

// Link speed and duplex from the compressed JSON that script prints.
EthernetLink parseNetAdapterOutput(std::string_view output);

// SSID and receive rate from `netsh wlan show interfaces`.
WifiLink parseNetshInterfaces(std::string_view output);

// SSID and receive rate from `iw dev <if> link`.
WifiLink parseIwLink(std::string_view output);

}  // namespace kv::netdiag
