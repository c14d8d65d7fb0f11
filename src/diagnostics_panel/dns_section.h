#pragma once
// The DNS section: the configured DNS servers with a reachability word each, one line per
// configured test host name, the DNS level, and the "dns_check" record.

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics_panel/status_level.h"
#include "logging/logger.h"
#include "services/network_operations.h"

namespace kv::diagnostics_panel {

struct DnsCheck {
    std::vector<kv::netdiag::DNSServer> servers;
    std::vector<kv::netdiag::DNSHostCheck> hosts;
};

// Lists and checks the DNS servers, then resolves the test host names. Blocks.
DnsCheck runDnsCheck(kv::services::NetworkOperations& ops,
                     const std::vector<std::string>& testHosts);

// "Servers: 10.0.0.53 (OK), 10.0.0.54 (FAIL)", or "not detected" without servers.
std::string dnsServersText(const std::vector<kv::netdiag::DNSServer>& servers,
                           std::string_view lang);

// "example.com: OK", one per checked host, in order.
std::vector<std::string> dnsHostLines(const std::vector<kv::netdiag::DNSHostCheck>& hosts,
                                      std::string_view lang);

// Red without a live server; otherwise green with no host checks or all resolving,
// yellow when some resolve, red when none does.
statusLevel dnsLevel(const DnsCheck& check);

// The fields of the "dns_check" record: "dns_servers" (address, alive) and "hosts"
// (host, success), each a list of records in order.
kv::logging::Fields dnsCheckFields(const DnsCheck& check);

}  // namespace kv::diagnostics_panel
