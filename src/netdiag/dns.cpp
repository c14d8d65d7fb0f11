/*
 * Probes servers and host names one after another and records each outcome as a flag instead of an
 * error. A server address passes through dnsServerEndpoint and splitHostPort before the UDP
 * connect.
 */
#include "netdiag/dns.h"

#include "netdiag/dns_rules.h"
#include "platform/sockets.h"

namespace kv::netdiag {

std::vector<DNSServer> CheckDNSServerAvailability(const std::vector<DNSServer>& servers) {
    std::vector<DNSServer> checked = servers;
    for (DNSServer& server : checked) {
        Result<HostPort> endpoint = splitHostPort(dnsServerEndpoint(server.Address));
        // The left test guards the access to endpoint: a malformed address is marked not alive
        // without a connect attempt.
        server.Alive = endpoint.ok() && platform::udpConnect(endpoint->host, endpoint->port).ok();
    }
    return checked;
}

std::vector<DNSHostCheck> CheckDNSHosts(const std::vector<std::string>& hosts) {
    std::vector<DNSHostCheck> checks;
    for (const std::string& host : hosts) {
        if (host.empty()) {
            continue;
        }
        checks.push_back({host, platform::resolveHost(host).ok()});
    }
    return checks;
}

}  // namespace kv::netdiag
