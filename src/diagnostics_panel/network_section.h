#pragma once
// The network section: the outbound address with its prefix and hardware address, the
// kind of connection with its link details, and the "network_info" record.

#include <string>
#include <string_view>

#include "logging/logger.h"
#include "services/network_operations.h"

namespace kv::diagnostics_panel {

struct NetworkSnapshot {
    Result<kv::netdiag::OutboundInterfaceInfo> outbound;
    kv::netdiag::ConnectionInfo connection;
};

// Reads the outbound interface and the connection kind. Blocks.
NetworkSnapshot readNetwork(kv::services::NetworkOperations& ops);

// "10.0.0.5/24  (aa:bb:cc:dd:ee:ff)", "10.0.0.5" without a matching interface network,
// or the catalog's "error (%v)" with the error's message.
std::string outboundText(const Result<kv::netdiag::OutboundInterfaceInfo>& outbound,
                         std::string_view lang);

// The fields of the "network_info" record; "outbound_error" only when the outbound
// look-up failed.
kv::logging::Fields networkInfoFields(const NetworkSnapshot& snapshot);

}  // namespace kv::diagnostics_panel
