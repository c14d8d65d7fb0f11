/*
 * Turns a detected connection into one line of text in two steps: connectionParts decides which
 * details suit the kind of connection, and connectionText only joins what it is given, testing for
 * empty text and not for the kind.
 */
#include "services/connection_text.h"

#include "catalog/format_text.h"

namespace kv::services {

using kv::catalog::fillFormat;
using kv::netdiag::ConnectionInfo;
using kv::netdiag::ConnectionType;

ConnectionParts connectionParts(const ConnectionInfo& connection) {
    ConnectionParts parts;
    parts.kind = kv::netdiag::connectionTypeText(connection.Type);
    const bool wifi = connection.Type == ConnectionType::WiFi;
    parts.name = wifi && !connection.SSID.empty() ? connection.SSID : connection.Interface;
    if (connection.Type == ConnectionType::Ethernet) {
        parts.speed = connection.LinkSpeed;
        parts.duplex = connection.Duplex;
    } else if (wifi && !connection.LinkSpeed.empty()) {
        // The Ethernet speed above is copied with its unit already in the text, while the Wi-Fi
        // rate gets its unit here; the check for an empty rate keeps a bare " Mbps" out of the
        // line.
        parts.speed = fillFormat("%s Mbps", {connection.LinkSpeed});
    }
    return parts;
}

std::string connectionText(const ConnectionInfo& connection, std::string_view separator) {
    const ConnectionParts parts = connectionParts(connection);
    std::string text = fillFormat("%s (%s)", {parts.kind, parts.name});
    std::string details = parts.speed;
    if (!parts.duplex.empty()) {
        // The comma appears only between two details: "1 Gbps" and "FDX" give "1 Gbps, FDX", while
        // "FDX" without a speed stands alone.
        details += details.empty() ? parts.duplex : ", " + parts.duplex;
    }
    if (!details.empty()) {
        text += fillFormat("%s%s", {separator, details});
    }
    return text;
}

}  // namespace kv::services
