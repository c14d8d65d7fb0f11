/*
 * Writes the report by letting one function per section append to a single string, in the order in
 * which the sections are read. The facts are gathered beforehand, so the section functions only
 * format and never probe. An optional fact that is missing leaves out its line or its whole
 * section, while a probe that failed is written as such. Text from the system or the network goes
 * through shown before it is formatted in.
 */
#include "support_card/report.h"

#include "catalog/format_text.h"
#include "catalog/os_caption.h"
#include "common/text.h"
#include "common/visible_text.h"
#include "device_card/device_facts.h"
#include "services/connection_text.h"

namespace kv::support_card {

using kv::catalog::fillFormat;

// The extern declaration in report.h is what gives this const external linkage; without that
// include it would be local to this file and other users would fail to link.
const std::string_view kOsVersionCaption = kv::catalog::reportOsCaption();

namespace {

// Ends an open line, or, after a line that already has its CR LF, makes the blank line that closes
// a section.
constexpr std::string_view kEnd = "\r\n";

// A value from the system or the network (host, user and DNS names, the Wi-Fi network's
// name) as the report shows it: its control characters escaped, so that it stays on its
// own line and cannot drive the terminal of `kelvora-cli report`.
std::string shown(std::string_view value) {
    return kv::visibleText(value);
}

// fillFormat is handed text even for %d, so the number is turned into digits first.
std::string milliseconds(const PingFact& ping) {
    return decimal(ping.averageMs);
}

void deviceSection(std::string& out, const ReportFacts& facts, std::string_view osCaption) {
    if (!facts.device) {
        return;
    }
    out += "=== Device Information ===\r\n";
    // Hands shown over as the function for the values, so the escaping rule stays the one defined
    // above.
    out += kv::device_card::deviceReportLines(*facts.device, osCaption, shown);
    out += kEnd;
}

// The controller line of a domain-joined computer; nothing without a controller.
void domainControllerLine(std::string& out, const ReportFacts& facts) {
    if (!facts.domainController) {
        return;
    }
    const DomainControllerFact& dc = *facts.domainController;
    const std::string name = shown(dc.name);
    // The average is written only for a controller that answered: 12 ms gives "(avg 12 ms)", no
    // answer gives "(unreachable)" and the stored average is not read.
    out += dc.ping.reachable ? fillFormat("DC: %s (avg %d ms)\r\n", {name, milliseconds(dc.ping)})
                             : fillFormat("DC: %s (unreachable)\r\n", {name});
}

// The cloud sign-in line of a computer joined to Azure AD.
void microsoftLoginLine(std::string& out, const ReportFacts& facts) {
    if (!facts.microsoftLogin) {
        return;
    }
    const PingFact& login = *facts.microsoftLogin;
    out += login.reachable ? fillFormat("Microsoft login (%s): reachable (avg %d ms)\r\n",
                                        {login.host, milliseconds(login)})
                           : fillFormat("Microsoft login (%s): unreachable\r\n", {login.host});
}

void identitySection(std::string& out, const ReportFacts& facts) {
    const kv::sysinfo::IdentityInfo& identity = facts.identity;
    out += "=== Identity ===\r\n";
    out += fillFormat("User: %s\r\n", {shown(identity.LoggedInUser)});
    out += fillFormat("Domain joined: %t\r\n", {kv::catalog::truthText(identity.DomainJoined)});
    out += fillFormat("Azure AD joined: %t\r\n", {kv::catalog::truthText(identity.AzureADJoined)});
    // Azure AD is tested first, so a computer joined to both gets the Microsoft login line and
    // neither the domain's FQDN nor its controller. One joined to neither ends after the two truth
    // lines.
    if (identity.AzureADJoined) {
        microsoftLoginLine(out, facts);
    } else if (identity.DomainJoined) {
        out += fillFormat("Domain FQDN: %s\r\n", {shown(identity.DomainName)});
        domainControllerLine(out, facts);
    }
    out += kEnd;
}

void networkSection(std::string& out, const ReportFacts& facts) {
    if (!facts.network) {
        return;
    }
    const kv::netdiag::OutboundInterfaceInfo& outbound = facts.network->outbound;
    std::string address = outbound.IP.toString();
    // A mask of 24 appends "/24"; a value below 1 leaves the address bare.
    if (outbound.MaskBits >= 1) {
        address = fillFormat("%s/%d", {address, decimal(outbound.MaskBits)});
    }
    // Wraps the text built so far, so it has to follow the mask: the result reads address, "/24",
    // then the hardware address in brackets.
    if (!outbound.HardwareAddr.empty()) {
        address = fillFormat("%s (%s)", {address, shown(outbound.HardwareAddr)});
    }
    out += "=== Network ===\r\n";
    out += fillFormat("Outbound IP: %s\r\n", {address});
    // Escapes the joined text as a whole, which covers the network or interface name and the link
    // details in one call.
    out += "Connection: " + shown(kv::services::connectionText(facts.network->connection, " - "));
    // The first CR LF ends the connection line, which connectionText leaves open; the second makes
    // the blank line.
    out += "\r\n\r\n";
}

void pingSection(std::string& out, const ReportFacts& facts) {
    out += "=== Ping Status ===\r\n";
    for (const PingFact& ping : facts.internet) {
        out += ping.reachable
                   ? fillFormat("%s: OK (avg %d ms)\r\n", {ping.name, milliseconds(ping)})
                   : fillFormat("%s: FAIL\r\n", {ping.name});
    }
    // Without a gateway fact there is no line at all, which differs from FAIL: that means a
    // gateway was pinged and did not answer.
    if (facts.gateway) {
        const PingFact& ping = *facts.gateway;
        out += ping.reachable
                   ? fillFormat("Gateway (%s): OK (avg %d ms)\r\n", {ping.host, milliseconds(ping)})
                   : fillFormat("Gateway (%s): FAIL\r\n", {ping.host});
    }
    out += kEnd;
}

void dnsSection(std::string& out, const ReportFacts& facts) {
    out += "=== DNS Diagnostics ===\r\n";
    const std::vector<kv::netdiag::DNSServer>& servers = facts.dnsServers;
    if (servers.empty()) {
        out += "DNS Servers: none detected\r\n";
    } else {
        out += "DNS Servers: ";
        // Puts the servers on one line, with the comma before each one but the first: two servers
        // of which the second is down read "A (OK), B (FAIL)".
        for (std::size_t i = 0; i < servers.size(); ++i) {
            if (i > 0) {
                out += ", ";
            }
            out += fillFormat("%s (%s)",
                              {shown(servers[i].Address), servers[i].Alive ? "OK" : "FAIL"});
        }
        // Ends the server line; the branch without servers brings its own line end, so the blank
        // line below fits both.
        out += kEnd;
    }
    out += kEnd;
}

// Picks one of three wordings by the counts, testing the total first because a target that was
// never pinged has no answers either.
std::string historyLine(const kv::services::LatencySummary& target) {
    if (target.total == 0) {
        return fillFormat("%s: no pings\r\n", {target.name});
    }
    // With no answers the three times are all 0, and printing them would look like instant
    // replies.
    if (target.answered == 0) {
        return fillFormat("%s: answered 0 of %d\r\n", {target.name, decimal(target.total)});
    }
    // For example, 8 answers to 10 pings with times 11, 14 and 30 give "answered 8 of 10, min /
    // avg / max 11 / 14 / 30 ms".
    return fillFormat("%s: answered %d of %d, min / avg / max %d / %d / %d ms\r\n",
                      {target.name, decimal(target.answered), decimal(target.total),
                       decimal(target.minMs), decimal(target.avgMs), decimal(target.maxMs)});
}

// After the sections of one run, what the window saw before it: written only when the
// window recorded at least one ping cycle.
void historySection(std::string& out, const ReportFacts& facts) {
    if (facts.recentLatency.empty()) {
        return;
    }
    // The span is fixed text and is not worked out from the summaries, so a change to how long
    // pings are recorded has to be made here too.
    out += "=== Ping History (last 10 min) ===\r\n";
    for (const kv::services::LatencySummary& target : facts.recentLatency) {
        out += historyLine(target);
    }
    out += kEnd;
}

}  // namespace

// The identity, ping and DNS headings are written in every report; the device, network and history
// sections vanish, heading included, when their facts are missing.
std::string reportText(const ReportFacts& facts, std::string_view osCaption) {
    std::string out;
    // Only a starting size that saves early reallocations; a longer report still grows the string.
    out.reserve(1024);
    deviceSection(out, facts, osCaption);
    identitySection(out, facts);
    networkSection(out, facts);
    pingSection(out, facts);
    dnsSection(out, facts);
    historySection(out, facts);
    return out;
}

std::string generateSupportEmailBody(std::string_view /*lang*/,
                                     const kv::services::SupportServices& services,
                                     std::string_view osCaption) {
    // Gathering finishes before the first line is written, so the time this call blocks is spent
    // in the probes, not in the formatting.
    return reportText(gatherReportFacts(services), osCaption);
}

}  // namespace kv::support_card
