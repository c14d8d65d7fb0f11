#include "services/connection_text.h"

#include "catalog/format_text.h"

namespace kv::services {

using kv::catalog::fillFormat;
using kv::netdiag::ConnectionInfo;
using kv::netdiag::ConnectionType;

std::string connectionText(const ConnectionInfo& connection, std::string_view separator) {
    const bool wifi = connection.Type == ConnectionType::WiFi;
    const std::string& shownName =
        wifi && !connection.SSID.empty() ? connection.SSID : connection.Interface;
    std::string text =
        fillFormat("%s (%s)", {kv::netdiag::connectionTypeText(connection.Type), shownName});
    if (connection.Type == ConnectionType::Ethernet &&
        (!connection.LinkSpeed.empty() || !connection.Duplex.empty())) {
        std::string details = connection.LinkSpeed;
        if (!connection.Duplex.empty()) {
            details += details.empty() ? connection.Duplex : ", " + connection.Duplex;
        }
        text += fillFormat("%s%s", {separator, details});
    } else if (wifi && !connection.LinkSpeed.empty()) {
        text += fillFormat("%s%s Mbps", {separator, connection.LinkSpeed});
    }
    return text;
}

}  // namespace kv::services
