// See adapter_record.h.

#include "netdiag/adapter_record.h"

namespace kv::netdiag {

nlohmann::json adapterRecordFields(const std::vector<AdapterDetail>& adapters) {
    nlohmann::json list = nlohmann::json::array();
    for (const AdapterDetail& a : adapters) {
        list.push_back({{"friendly_name", a.FriendlyName},
                        {"description", a.Description},
                        {"status", a.Status},
                        {"interface_type", a.InterfaceType},
                        {"mac", a.MACAddress}});
    }
    return {{"count", adapters.size()}, {"adapters", std::move(list)}};
}

}  // namespace kv::netdiag
