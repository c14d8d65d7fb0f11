#pragma once
// The fields of the configuration window's "hwconfig_adapters" log entry, as a JSON
// object: the one place where the adapter records turn into those fields.

#include <nlohmann/json.hpp>
#include <vector>

#include "netdiag/adapter_detail.h"

namespace kv::netdiag {

// "count" and "adapters": one entry per adapter with "friendly_name", "description",
// "status", "interface_type" and "mac".
nlohmann::json adapterRecordFields(const std::vector<AdapterDetail>& adapters);

// The same fields, each adapter also with the rest of its record: "mtu",
// "transmit_speed_bps", "receive_speed_bps", "dhcp_enabled", "dhcp_server", "addresses"
// (each with "ip", "prefix_len", "subnet_mask", "is_ipv6", "origin"), "gateways",
// "dns_servers", "dns_suffix" and "wins_servers". The "adapters" member of
// `kelvora-cli inventory`.
nlohmann::json adapterInventoryFields(const std::vector<AdapterDetail>& adapters);

}  // namespace kv::netdiag
