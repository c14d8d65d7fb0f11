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

}  // namespace kv::netdiag
