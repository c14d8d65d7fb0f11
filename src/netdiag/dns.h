#pragma once
// The DNS servers the computer is configured to use, and checks of those servers and of
// test host names.

#include <string>
#include <vector>

#include "netdiag/dns_records.h"

namespace kv::netdiag {

// Configured servers in order, each once, all with Alive false. A failed query gives an
// empty list.
std::vector<DNSServer> ListDNSServers();

// A copy of `servers` with Alive telling whether a UDP socket could be connected to the
// server's port 53 (nothing is sent).
std::vector<DNSServer> CheckDNSServerAvailability(const std::vector<DNSServer>& servers);

// One entry per non-empty host name, in input order: does the name resolve?
std::vector<DNSHostCheck> CheckDNSHosts(const std::vector<std::string>& hosts);

}  // namespace kv::netdiag
