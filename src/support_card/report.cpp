#include "support_card/report.h"

#include <vector>

#include "catalog/format_text.h"
#include "catalog/os_caption.h"
#include "common/text.h"
#include "common/visible_text.h"
#include "device_card/device_facts.h"
#include "netdiag/ping.h"
#include "services/connection_text.h"
#include "services/ping_targets.h"

namespace kv::support_card {

using kv::catalog::fillFormat;
using kv::netdiag::PingResult;
using kv::netdiag::PingTarget;

const std::string_view kOsVersionCaption = kv::catalog::reportOsCaption();

namespace {

constexpr std::string_view kEnd = "\r\n";

// A value from the system or the network (host, user and DNS names, the Wi-Fi network's
// name) as the report shows it: its control characters escaped, so that it stays on its
// own line and cannot drive the terminal of `kelvora-cli report`.
std::string shown(std::string_view value) {
    return kv::visibleText(value);
}

std::string milliseconds(const PingResult& result) {
    return decimal(static_cast<long long>(result.AvgRTT.count()));
}

void deviceSection(std::string& out, const kv::services::SupportServices& services,
                   std::string_view osCaption) {
    auto [info, status] = services.deviceInfo();
    if (!status) {
        return;
    }
    out += "=== Device Information ===\r\n";
    out += kv::device_card::deviceReportLines(info, osCaption, shown);
    out += kEnd;
}

// The controller line of a domain-joined computer; nothing without a controller host.
void domainControllerLine(std::string& out, kv::services::NetworkOperations& network,
                          const std::string& domain) {
    if (domain.empty()) {
        return;
    }
    Result<std::string> host = network.DomainControllerHost(domain);
    if (!host || host->empty()) {
        return;
    }
    Result<std::string> fqdn = network.DomainControllerFQDN(domain);
    const std::string name = shown(fqdn && !fqdn->empty() ? *fqdn : *host);
    PingResult ping = network.PingOnce(PingTarget{"DC", *host});
    out += ping.Success ? fillFormat("DC: %s (avg %d ms)\r\n", {name, milliseconds(ping)})
                        : fillFormat("DC: %s (unreachable)\r\n", {name});
}

void identitySection(std::string& out, kv::services::NetworkOperations& network) {
    const kv::sysinfo::IdentityInfo identity = network.GetIdentityInfo();
    out += "=== Identity ===\r\n";
    out += fillFormat("User: %s\r\n", {shown(identity.LoggedInUser)});
    out += fillFormat("Domain joined: %t\r\n", {kv::catalog::truthText(identity.DomainJoined)});
    out += fillFormat("Azure AD joined: %t\r\n", {kv::catalog::truthText(identity.AzureADJoined)});
    if (identity.AzureADJoined) {
        const PingTarget login = kv::netdiag::AzureADEndpoints().front();
        PingResult ping = network.PingOnce(login);
        out += ping.Success ? fillFormat("Microsoft login (%s): reachable (avg %d ms)\r\n",
                                         {login.Host, milliseconds(ping)})
                            : fillFormat("Microsoft login (%s): unreachable\r\n", {login.Host});
    } else if (identity.DomainJoined) {
        out += fillFormat("Domain FQDN: %s\r\n", {shown(identity.DomainName)});
        domainControllerLine(out, network, identity.DomainName);
    }
    out += kEnd;
}

void networkSection(std::string& out, kv::services::NetworkOperations& network) {
    Result<kv::netdiag::OutboundInterfaceInfo> outbound = network.GetOutboundInterfaceInfo();
    if (!outbound || outbound->IP.empty()) {
        return;
    }
    std::string address = outbound->IP.toString();
    if (outbound->MaskBits >= 1) {
        address = fillFormat("%s/%d", {address, decimal(outbound->MaskBits)});
    }
    if (!outbound->HardwareAddr.empty()) {
        address = fillFormat("%s (%s)", {address, shown(outbound->HardwareAddr)});
    }
    out += "=== Network ===\r\n";
    out += fillFormat("Outbound IP: %s\r\n", {address});
    out +=
        "Connection: " + shown(kv::services::connectionText(network.DetectConnectionType(), " - "));
    out += "\r\n\r\n";
}

void pingSection(std::string& out, kv::services::NetworkOperations& network) {
    out += "=== Ping Status ===\r\n";
    for (const PingTarget& target : kv::services::internetTargets()) {
        PingResult ping = network.PingOnce(target);
        out += ping.Success
                   ? fillFormat("%s: OK (avg %d ms)\r\n", {target.Name, milliseconds(ping)})
                   : fillFormat("%s: FAIL\r\n", {target.Name});
    }
    Result<kv::IPAddress> gateway = network.DefaultGatewayIP();
    if (gateway && !gateway->empty()) {
        const std::string address = gateway->toString();
        PingResult ping = network.PingOnce(PingTarget{"Gateway", address});
        out += ping.Success
                   ? fillFormat("Gateway (%s): OK (avg %d ms)\r\n", {address, milliseconds(ping)})
                   : fillFormat("Gateway (%s): FAIL\r\n", {address});
    }
    out += kEnd;
}

void dnsSection(std::string& out, kv::services::NetworkOperations& network) {
    out += "=== DNS Diagnostics ===\r\n";
    const std::vector<kv::netdiag::DNSServer> servers =
        network.CheckDNSServerAvailability(network.ListDNSServers());
    if (servers.empty()) {
        out += "DNS Servers: none detected\r\n";
    } else {
        out += "DNS Servers: ";
        for (std::size_t i = 0; i < servers.size(); ++i) {
            if (i > 0) {
                out += ", ";
            }
            out += fillFormat("%s (%s)",
                              {shown(servers[i].Address), servers[i].Alive ? "OK" : "FAIL"});
        }
        out += kEnd;
    }
    out += kEnd;
}

}  // namespace

std::string generateSupportEmailBody(std::string_view /*lang*/,
                                     const kv::services::SupportServices& services,
                                     std::string_view osCaption) {
    std::string out;
    out.reserve(1024);
    deviceSection(out, services, osCaption);
    identitySection(out, *services.network);
    networkSection(out, *services.network);
    pingSection(out, *services.network);
    dnsSection(out, *services.network);
    return out;
}

}  // namespace kv::support_card
