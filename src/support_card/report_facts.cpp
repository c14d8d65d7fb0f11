/*
 * Runs the probes behind the diagnostic report one after another and stores their answers in a
 * single ReportFacts. gatherReportFacts reads the device, then hands the same struct and the
 * network service to the gather helpers, which fill in their own fields. A failed lookup leaves
 * its optional field empty and a failed ping is kept as unreachable, so the remaining probes still
 * run.
 */
#include "support_card/report_facts.h"

#include "netdiag/ping.h"
#include "services/ping_targets.h"

namespace kv::support_card {

namespace {

using kv::netdiag::PingResult;
using kv::netdiag::PingTarget;
using kv::services::NetworkOperations;

PingFact ping(NetworkOperations& network, const PingTarget& target) {
    const PingResult result = network.PingOnce(target);
    PingFact fact{target.Name, target.Host, result.Success, 0};
    if (result.Success) {
        fact.averageMs = static_cast<long long>(result.AvgRTT.count());
    }
    return fact;
}

// The controller of `domain` and its ping; nothing without a controller host.
std::optional<DomainControllerFact> domainController(NetworkOperations& network,
                                                     const std::string& domain) {
    if (domain.empty()) {
        return std::nullopt;
    }
    Result<std::string> host = network.DomainControllerHost(domain);
    if (!host || host->empty()) {
        return std::nullopt;
    }
    Result<std::string> fqdn = network.DomainControllerFQDN(domain);
    DomainControllerFact fact;
    // The ping does not need the full name, so a failed or empty lookup falls back to the host;
    // the ping below goes to the host in either case.
    fact.name = fqdn && !fqdn->empty() ? *fqdn : *host;
    fact.ping = ping(network, PingTarget{"DC", *host});
    return fact;
}

void gatherIdentity(ReportFacts& facts, NetworkOperations& network) {
    facts.identity = network.GetIdentityInfo();
    // Azure AD wins when both flags are set: the sign-in host is pinged and no domain controller
    // is looked up.
    if (facts.identity.AzureADJoined) {
        facts.microsoftLogin = ping(network, kv::netdiag::AzureADEndpoints().front());
    } else if (facts.identity.DomainJoined) {
        facts.domainController = domainController(network, facts.identity.DomainName);
    }
}

void gatherNetwork(ReportFacts& facts, NetworkOperations& network) {
    Result<kv::netdiag::OutboundInterfaceInfo> outbound = network.GetOutboundInterfaceInfo();
    // Returning here leaves `network` absent and skips the detection of the connection type.
    if (!outbound || outbound->IP.empty()) {
        return;
    }
    facts.network = NetworkFacts{*outbound, network.DetectConnectionType()};
}

void gatherPings(ReportFacts& facts, NetworkOperations& network) {
    for (const PingTarget& target : kv::services::internetTargets()) {
        facts.internet.push_back(ping(network, target));
    }
    Result<kv::IPAddress> gateway = network.DefaultGatewayIP();
    if (gateway && !gateway->empty()) {
        facts.gateway = ping(network, PingTarget{"Gateway", gateway->toString()});
    }
}

}  // namespace

ReportFacts gatherReportFacts(const kv::services::SupportServices& services) {
    ReportFacts facts;
    auto [device, status] = services.deviceInfo();
    if (status) {
        facts.device = std::move(device);
    }
    // The caller must supply a network service, while `recentLatency` below may be unset.
    NetworkOperations& network = *services.network;
    gatherIdentity(facts, network);
    gatherNetwork(facts, network);
    gatherPings(facts, network);
    facts.dnsServers = network.CheckDNSServerAvailability(network.ListDNSServers());
    if (services.recentLatency) {
        facts.recentLatency = services.recentLatency->read();
    }
    return facts;
}

}  // namespace kv::support_card
