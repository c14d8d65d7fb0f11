#pragma once
// The connection kind with its link details as one line of text, shown by the
// diagnostics panel and written by the support report.

#include <string>
#include <string_view>

#include "netdiag/network.h"

namespace kv::services {

// "Ethernet (eth0) — 1 Gbps, FDX", "WiFi (Office) — 866.7 Mbps", "Unknown ()". The link
// details follow `separator` (the support report writes " - ").
std::string connectionText(const kv::netdiag::ConnectionInfo& connection,
                           std::string_view separator = " \u2014 ");

}  // namespace kv::services
