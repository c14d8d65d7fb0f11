/*
 * Checks DNS servers and host names through NetworkOperations and turns the outcome into text, a
 * status level and log fields. runDnsCheck makes the network calls and fills a DnsCheck; the
 * remaining functions just read such data, so they can run in any order afterwards without
 * blocking on the network.
 */
#include "diagnostics_panel/dns_section.h"

#include <algorithm>

#include "catalog/format_text.h"
#include "catalog/i18n.h"

namespace kv::diagnostics_panel {

using kv::netdiag::DNSHostCheck;
using kv::netdiag::DNSServer;

namespace {

std::string statusWord(bool ok, std::string_view lang) {
    return kv::catalog::tr(lang, ok ? "status_ok" : "status_fail");
}

}  // namespace

DnsCheck runDnsCheck(kv::services::NetworkOperations& ops,
                     const std::vector<std::string>& testHosts) {
    DnsCheck check;
    // The two checks run one after the other, so the caller waits for the sum of their times.
    check.servers = ops.CheckDNSServerAvailability(ops.ListDNSServers());
    check.hosts = ops.CheckDNSHosts(testHosts);
    return check;
}

std::string dnsServersText(const std::vector<DNSServer>& servers, std::string_view lang) {
    // Without this case the text would be the prefix with nothing after it.
    if (servers.empty()) {
        return kv::catalog::tr(lang, "diag_dns_servers_none");
    }
    std::string text = kv::catalog::tr(lang, "diag_dns_servers_prefix");
    const std::string item = kv::catalog::tr(lang, "diag_dns_server_item");
    for (std::size_t i = 0; i < servers.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text +=
            kv::catalog::fillFormat(item, {servers[i].Address, statusWord(servers[i].Alive, lang)});
    }
    return text;
}

std::vector<std::string> dnsHostLines(const std::vector<DNSHostCheck>& hosts,
                                      std::string_view lang) {
    const std::string item = kv::catalog::tr(lang, "diag_dns_host_item");
    std::vector<std::string> lines;
    lines.reserve(hosts.size());
    for (const DNSHostCheck& host : hosts) {
        lines.push_back(kv::catalog::fillFormat(item, {host.Host, statusWord(host.Success, lang)}));
    }
    return lines;
}

statusLevel dnsLevel(const DnsCheck& check) {
    // any_of is false for an empty list, so having no servers at all also gives red, even if host
    // names resolved.
    const bool anyServerAlive =
        std::ranges::any_of(check.servers, [](const DNSServer& s) { return s.Alive; });
    if (!anyServerAlive) {
        return statusRed;
    }
    // With no host names to test, the live server alone decides.
    if (check.hosts.empty()) {
        return statusGreen;
    }
    // With three hosts, three resolved give green, one or two yellow, and none red. The cast below
    // matches the signed type that count_if returns.
    const auto resolved =
        std::ranges::count_if(check.hosts, [](const DNSHostCheck& h) { return h.Success; });
    if (resolved == static_cast<std::ptrdiff_t>(check.hosts.size())) {
        return statusGreen;
    }
    return resolved > 0 ? statusYellow : statusRed;
}

kv::logging::Fields dnsCheckFields(const DnsCheck& check) {
    kv::logging::RecordList servers;
    for (const DNSServer& s : check.servers) {
        servers.push_back({{"address", s.Address}, {"alive", s.Alive}});
    }
    kv::logging::RecordList hosts;
    for (const DNSHostCheck& h : check.hosts) {
        hosts.push_back({{"host", h.Host}, {"success", h.Success}});
    }
    // Both keys are present even when a list is empty.
    return {{"dns_servers", std::move(servers)}, {"hosts", std::move(hosts)}};
}

}  // namespace kv::diagnostics_panel
