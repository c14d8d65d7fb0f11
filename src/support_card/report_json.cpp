/*
 * Turns gathered ReportFacts into a JSON object without probing anything. reportJson builds the
 * top level and calls one helper per section; the ping entries, the sign-in host and the
 * controller all start from pingMembers, so host, reachable and avg_ms mean the same wherever they
 * appear. An empty optional leaves its member out, while identity, pings and dns are written for
 * every report.
 */
#include "support_card/report_json.h"

#include <nlohmann/json.hpp>

#include "device_card/device_facts.h"
#include "services/connection_text.h"

namespace kv::support_card {

namespace {

using nlohmann::json;

// Whether the target answered and, when it did, its average time.
json pingMembers(const PingFact& ping) {
    json members = {{"host", ping.host}, {"reachable", ping.reachable}};
    if (ping.reachable) {
        members["avg_ms"] = ping.averageMs;
    }
    return members;
}

// The device facts under the names of the "device_info" log record.
json device(const kv::sysinfo::DeviceInfo& info) {
    // Starts as an object because a default json value is null, and it would stay null if the
    // table had no entries.
    json members = json::object();
    for (const kv::device_card::DeviceFact& fact : kv::device_card::deviceFacts()) {
        // `value` is a pointer to a DeviceInfo member, so the fact table decides both the member
        // names and which fields appear.
        members[std::string(fact.logField)] = info.*fact.value;
    }
    return members;
}

json identity(const ReportFacts& facts) {
    const kv::sysinfo::IdentityInfo& id = facts.identity;
    json members = {{"user", id.LoggedInUser},
                    {"domain_joined", id.DomainJoined},
                    {"azure_ad_joined", id.AzureADJoined}};
    // The same precedence as in gatherIdentity: with both flags set, domain_fqdn is left out.
    if (id.AzureADJoined) {
        if (facts.microsoftLogin) {
            members["microsoft_login"] = pingMembers(*facts.microsoftLogin);
        }
    } else if (id.DomainJoined) {
        members["domain_fqdn"] = id.DomainName;
    }
    return members;
}

json domainController(const DomainControllerFact& dc) {
    json members = pingMembers(dc.ping);
    members["name"] = dc.name;
    return members;
}

json network(const NetworkFacts& facts) {
    const kv::netdiag::OutboundInterfaceInfo& outbound = facts.outbound;
    json members = {{"outbound_ip", outbound.IP.toString()}};
    // A prefix length of 0 or less is left out instead of being written as a number.
    if (outbound.MaskBits >= 1) {
        members["prefix_len"] = outbound.MaskBits;
    }
    if (!outbound.HardwareAddr.empty()) {
        members["mac"] = outbound.HardwareAddr;
    }
    const kv::services::ConnectionParts parts = kv::services::connectionParts(facts.connection);
    json connection = {{"type", std::string(parts.kind)}, {"name", parts.name}};
    if (!parts.speed.empty()) {
        connection["link_speed"] = parts.speed;
    }
    if (!parts.duplex.empty()) {
        connection["duplex"] = parts.duplex;
    }
    members["connection"] = std::move(connection);
    return members;
}

json pings(const ReportFacts& facts) {
    json list = json::array();
    for (const PingFact& ping : facts.internet) {
        json entry = pingMembers(ping);
        entry["name"] = ping.name;
        list.push_back(std::move(entry));
    }
    // The gateway joins the same array as its last entry, so readers tell it apart by its name,
    // "Gateway" from gatherPings.
    if (facts.gateway) {
        json entry = pingMembers(*facts.gateway);
        entry["name"] = facts.gateway->name;
        list.push_back(std::move(entry));
    }
    return list;
}

json dns(const ReportFacts& facts) {
    json servers = json::array();
    for (const kv::netdiag::DNSServer& server : facts.dnsServers) {
        // Two pairs that each begin with a string make nlohmann::json build an object here, not a
        // nested array.
        servers.push_back({{"address", server.Address}, {"reachable", server.Alive}});
    }
    return {{"servers", std::move(servers)}};
}

}  // namespace

json reportJson(const ReportFacts& facts) {
    json report = json::object();
    if (facts.device) {
        report["device"] = device(*facts.device);
    }
    report["identity"] = identity(facts);
    if (facts.domainController) {
        report["domain_controller"] = domainController(*facts.domainController);
    }
    if (facts.network) {
        report["network"] = network(*facts.network);
    }
    report["pings"] = pings(facts);
    report["dns"] = dns(facts);
    return report;
}

}  // namespace kv::support_card
