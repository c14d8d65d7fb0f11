/*
 * Merges the server lists of the adapter rows read through WMI; a failed query looks like no
 * servers.
 */
#include "netdiag/dns.h"
#include "netdiag/dns_rules.h"
#include "platform/wmi.h"

namespace kv::netdiag {

std::vector<DNSServer> ListDNSServers() {
    std::vector<win32NetworkAdapterConfiguration> rows;
    if (!platform::queryWMI(kDNSServerQuery, rows).ok()) {
        return {};
    }
    return dnsServersFromRows(rows);
}

}  // namespace kv::netdiag
