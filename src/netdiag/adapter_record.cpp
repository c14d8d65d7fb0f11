// See adapter_record.h.

#include "netdiag/adapter_record.h"

namespace kv::netdiag {

nlohmann::json adapterRecordFields(const std::vector<AdapterDetail>& adapters) {
    // Starting from an explicit array makes an empty inventory come out as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const AdapterDetail& a : adapters) {
        list.push_back({{"friendly_name", a.FriendlyName},
                        {"description", a.Description},
                        {"status", a.Status},
                        {"interface_type", a.InterfaceType},
                        {"mac", a.MACAddress}});
    }
    // A braced list of pairs whose first elements are strings becomes a JSON object, not an array
    // of arrays.
    return {{"count", adapters.size()}, {"adapters", std::move(list)}};
}

// Builds on adapterRecordFields and fills in its entries by position. This relies on that function
// adding one entry per adapter in input order; if it skipped or sorted any, details would land on
// the wrong adapter.
nlohmann::json adapterInventoryFields(const std::vector<AdapterDetail>& adapters) {
    nlohmann::json fields = adapterRecordFields(adapters);
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const AdapterDetail& a = adapters[i];
        nlohmann::json addresses = nlohmann::json::array();
        for (const AddressDetail& ad : a.Addresses) {
            addresses.push_back({{"ip", ad.IP},
                                 {"prefix_len", ad.PrefixLen},
                                 {"subnet_mask", ad.SubnetMask},
                                 {"is_ipv6", ad.IsIPv6},
                                 {"origin", ad.Origin}});
        }
        // The reference points into `fields`, so the assignments extend the existing entry in
        // place.
        nlohmann::json& entry = fields["adapters"][i];
        entry["mtu"] = a.MTU;
        entry["transmit_speed_bps"] = a.TransmitSpeedBps;
        entry["receive_speed_bps"] = a.ReceiveSpeedBps;
        entry["dhcp_enabled"] = a.DHCPEnabled;
        entry["dhcp_server"] = a.DHCPServer;
        entry["addresses"] = std::move(addresses);
        entry["gateways"] = a.Gateways;
        entry["dns_servers"] = a.DNSServers;
        entry["dns_suffix"] = a.DNSSuffix;
        entry["wins_servers"] = a.WINSServers;
    }
    return fields;
}

}  // namespace kv::netdiag
