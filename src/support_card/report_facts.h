#pragma once
// The facts of the diagnostic report, gathered once: every probe runs one time, in the
// order the report shows its sections, through the services it is given. The text
// report (report.h) and its JSON form (report_json.h) are two writers of these facts,
// so both say the same about one run.

#include <optional>
#include <string>
#include <vector>

#include "netdiag/dns_records.h"
#include "netdiag/network_records.h"
#include "services/support_services.h"
#include "sysinfo/device_info.h"

namespace kv::support_card {

// One ping: the target as the report names it, the host that was pinged and the answer.
struct PingFact {
    std::string name;
    std::string host;
    bool reachable = false;
    long long averageMs = 0;  // whole milliseconds, truncated; 0 unless reachable
};

// The domain controller of a domain-joined computer and its ping (named "DC", its
// host the controller's host).
struct DomainControllerFact {
    std::string name;  // its full name; its host when the full name is not known
    PingFact ping;
};

// The outbound interface, when it has an address, and the connection it belongs to.
struct NetworkFacts {
    kv::netdiag::OutboundInterfaceInfo outbound;
    kv::netdiag::ConnectionInfo connection;
};

struct ReportFacts {
    // Absent when the device facts could not be read.
    std::optional<kv::sysinfo::DeviceInfo> device;
    kv::sysinfo::IdentityInfo identity;
    // The cloud sign-in host's ping, for a computer joined to Azure AD.
    std::optional<PingFact> microsoftLogin;
    // For a domain-joined computer (not joined to Azure AD) with a domain name whose
    // controller was found.
    std::optional<DomainControllerFact> domainController;
    // Absent without an outbound address.
    std::optional<NetworkFacts> network;
    // Microsoft, Google and Cloudflare, in that order.
    std::vector<PingFact> internet;
    // Absent without a default gateway address.
    std::optional<PingFact> gateway;
    // The DNS servers with the answer of their check; empty when none were found.
    std::vector<kv::netdiag::DNSServer> dnsServers;
    // What the window's ping rows recorded over their last ten minutes, one summary per
    // target; empty for a single run and before the window's first ping cycle. Not probed:
    // read from the window.
    std::vector<kv::services::LatencySummary> recentLatency;
};

// Runs every probe once and keeps its answer, and takes the window's recent latency when
// `services` has one. Blocks for every probe in turn (pings
// included), so it runs off the UI thread.
ReportFacts gatherReportFacts(const kv::services::SupportServices& services);

}  // namespace kv::support_card
