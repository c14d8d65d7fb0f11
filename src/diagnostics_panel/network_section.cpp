/*
 * Reads the outbound interface and the connection kind, and formats them for the panel and the
 * log. readNetwork makes the blocking calls and stores a failed look-up as a Result in the
 * snapshot, leaving outboundText and networkInfoFields to present the error each in its own way.
 */
#include "diagnostics_panel/network_section.h"

#include "catalog/format_text.h"
#include "catalog/i18n.h"
#include "common/text.h"

namespace kv::diagnostics_panel {

using kv::catalog::fillFormat;
using kv::netdiag::ConnectionInfo;
using kv::netdiag::ConnectionType;
using kv::netdiag::OutboundInterfaceInfo;

namespace {

// "10.0.0.5/24", or the bare address when the prefix is unknown.
std::string addressWithPrefix(const OutboundInterfaceInfo& info) {
    const std::string ip = info.IP.toString();
    // A prefix of 0 or less counts as unknown.
    return info.MaskBits >= 1 ? fillFormat("%s/%d", {ip, kv::decimal(info.MaskBits)}) : ip;
}

}  // namespace

NetworkSnapshot readNetwork(kv::services::NetworkOperations& ops) {
    // The connection is read even when this look-up fails, so its details can still be logged.
    Result<OutboundInterfaceInfo> outbound = ops.GetOutboundInterfaceInfo();
    ConnectionInfo connection = ops.DetectConnectionType();
    return {std::move(outbound), std::move(connection)};
}

std::string outboundText(const Result<OutboundInterfaceInfo>& outbound, std::string_view lang) {
    if (!outbound.ok()) {
        return fillFormat(kv::catalog::tr(lang, "diag_outbound_error"), {outbound.error().text()});
    }
    std::string text = addressWithPrefix(*outbound);
    // Skipped when empty, to avoid a pair of empty brackets.
    if (!outbound->HardwareAddr.empty()) {
        text = fillFormat("%s  (%s)", {text, outbound->HardwareAddr});
    }
    return text;
}

kv::logging::Fields networkInfoFields(const NetworkSnapshot& snapshot) {
    const ConnectionInfo& c = snapshot.connection;
    // The outbound keys are set up front, so the record has them even when the look-up failed.
    kv::logging::Fields fields = {
        {"connection_type", kv::netdiag::connectionTypeText(c.Type)},
        {"interface", c.Interface},
        {"ssid", c.SSID},
        {"link_speed", c.LinkSpeed},
        {"outbound_ip", ""},
        {"outbound_cidr", ""},
        {"outbound_mac", ""},
    };
    // Returns before the Result is dereferenced, which needs a successful look-up.
    if (!snapshot.outbound.ok()) {
        fields["outbound_error"] = snapshot.outbound.error().text();
        return fields;
    }
    const OutboundInterfaceInfo& info = *snapshot.outbound;
    fields["outbound_ip"] = info.IP.toString();
    if (info.MaskBits > 0) {
        fields["outbound_cidr"] = addressWithPrefix(info);
    }
    fields["outbound_mac"] = info.HardwareAddr;
    return fields;
}

}  // namespace kv::diagnostics_panel
