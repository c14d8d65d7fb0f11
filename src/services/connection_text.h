#pragma once
// The connection kind with its link details as one line of text, shown by the
// diagnostics panel and written by the support report.

#include <string>
#include <string_view>

#include "netdiag/network.h"

namespace kv::services {

// What the line shows of a connection: its kind, the name in brackets (a Wi-Fi
// network's name when it is known, else the interface's) and the link details after
// them: an Ethernet link's speed and duplex, a Wi-Fi link's receive rate ("866.7 Mbps").
// A detail the line leaves out is empty (every detail of another kind of connection).
struct ConnectionParts {
    std::string_view kind;
    std::string name;
    std::string speed;
    std::string duplex;
};

ConnectionParts connectionParts(const kv::netdiag::ConnectionInfo& connection);

// "Ethernet (eth0) — 1 Gbps, FDX", "WiFi (Office) — 866.7 Mbps", "Unknown ()". The link
// details follow `separator` (the support report writes " - ").
std::string connectionText(const kv::netdiag::ConnectionInfo& connection,
                           std::string_view separator = " \u2014 ");

}  // namespace kv::services
