// The report's facts gathered once and written twice: the probes run one time each in
// the report's order, the text and the JSON of one run say the same facts, and a fact
// the text leaves out is left out of the JSON.

#include "support_card/report_json.h"

#include <functional>
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/text.h"
#include "common/visible_text.h"
#include "report_fixture.h"
#include "support/test_values.h"
#include "support_card/report.h"
#include "support_card/report_facts.h"

namespace kv::support_card {
namespace {

using nlohmann::json;
using testing::FakeAnswers;
using testing::FakeNetwork;
using testing::Machine;
using namespace std::chrono_literals;

using Facts = std::map<std::string, std::string>;

// The facts of a text report by name ("device.hostname", "pings.Google.avg_ms"), read
// from its lines; a line of another form fails the test.
Facts factsOfText(const std::string& text) {
    // Captions of the plain "caption: value" lines and the fact each one gives. "Windows version"
    // is here because the tests pass that label to reportText; with another label the line would
    // end as one of no known form.
    static const std::map<std::string, std::string> captions = {
        {"Hostname", "device.hostname"},
        {"Windows version", "device.windows_version"},
        {"Manufacturer", "device.manufacturer"},
        {"Model", "device.model"},
        {"Serial number", "device.serial_number"},
        {"User", "identity.user"},
        {"Domain joined", "identity.domain_joined"},
        {"Azure AD joined", "identity.azure_ad_joined"},
        {"Domain FQDN", "identity.domain_fqdn"},
    };
    // In the patterns with an average, the digits are an optional group: it matches only for a
    // target that answered, so the group alone tells reachable from unreachable.
    static const std::regex login(
        R"(Microsoft login \((.*)\): (?:reachable \(avg (\d+) ms\)|unreachable))");
    // The greedy name runs to the last " (", so "DC: dc1.corp.example.com (avg 3 ms)" gives the
    // name and 3.
    static const std::regex dc(R"(DC: (.*) \((?:avg (\d+) ms|unreachable)\))");
    static const std::regex outbound(R"(Outbound IP: ([^/ ]+)(?:/(\d+))?(?: \((.*)\))?)");
    // The type is one word without blanks, which "Dialup/VPN" still is. "Connection: Ethernet
    // (eth0) - 1 Gbps, FDX" gives the type, the name and one string of details.
    static const std::regex connection(R"(Connection: (\S+) \((.*?)\)(?: - (.*))?)");
    static const std::regex ping(R"((Microsoft|Google|Cloudflare): (?:OK \(avg (\d+) ms\)|FAIL))");
    static const std::regex gateway(R"(Gateway \((.*)\): (?:OK \(avg (\d+) ms\)|FAIL))");
    static const std::regex server(R"((.*) \((OK|FAIL)\))");
    Facts facts;
    // "<prefix>.reachable" and, when the target answered, "<prefix>.avg_ms".
    auto answer = [&](const std::string& prefix, const std::ssub_match& average) {
        // Written as "true" and "false" because the JSON side gets the same spelling from dump(),
        // and the two maps are compared as strings.
        facts[prefix + ".reachable"] = average.matched ? "true" : "false";
        if (average.matched) {
            facts[prefix + ".avg_ms"] = average.str();
        }
    };
    // The map sorts its keys and so loses the order of the ping lines; this string keeps it, for
    // example "Microsoft Google Cloudflare Gateway ".
    std::string pingOrder;
    for (std::string_view view : splitLines(text)) {
        const std::string line(view);
        std::smatch m;
        const std::size_t colon = line.find(": ");
        // Blank lines and "=== ... ===" headings hold no facts, so a changed heading goes
        // unnoticed here.
        if (line.empty() || (line.starts_with("=== ") && line.ends_with(" ==="))) {
            continue;
        }
        // Only the text before the first ": " is looked up, so a value may hold ": " itself. "DC"
        // and "Microsoft login (...)" are not among the captions and go on to the patterns below.
        if (colon != std::string::npos && captions.contains(line.substr(0, colon))) {
            // An empty value still needs the blank after its colon: "Domain FQDN: " gives an empty
            // fact, while "Domain FQDN:" would match nothing and fail the test.
            facts[captions.at(line.substr(0, colon))] = line.substr(colon + 2);
        } else if (std::regex_match(line, m, login)) {
            facts["identity.microsoft_login.host"] = m[1];
            answer("identity.microsoft_login", m[2]);
        } else if (std::regex_match(line, m, dc)) {
            facts["domain_controller.name"] = m[1];
            answer("domain_controller", m[2]);
        } else if (std::regex_match(line, m, outbound)) {
            facts["network.outbound_ip"] = m[1];
            // A missing prefix or hardware address adds no fact at all, not an empty one, so that
            // it equals a member missing from the JSON.
            if (m[2].matched) {
                facts["network.prefix_len"] = m[2];
            }
            if (m[3].matched) {
                facts["network.mac"] = m[3];
            }
        } else if (std::regex_match(line, m, connection)) {
            facts["network.connection.type"] = m[1];
            facts["network.connection.name"] = m[2];
            if (m[3].matched) {
                facts["network.connection.details"] = m[3];
            }
        } else if (std::regex_match(line, m, ping)) {
            answer("pings." + m[1].str(), m[2]);
            pingOrder += m[1].str() + " ";
        } else if (std::regex_match(line, m, gateway)) {
            facts["pings.Gateway.host"] = m[1];
            answer("pings.Gateway", m[2]);
            pingOrder += "Gateway ";
        } else if (line.starts_with("DNS Servers: ")) {
            // 13 is the length of "DNS Servers: ".
            const std::string list = line.substr(13);
            std::size_t count = 0;
            // "none detected" leaves the count at 0, which equals the size of the empty list in
            // the JSON.
            if (list != "none detected") {
                for (std::string_view item : splitAll(list, ", ")) {
                    const std::string text(item);
                    // This match overwrites m with positions inside the local text, so its groups
                    // are read before the next item replaces both.
                    if (!std::regex_match(text, m, server)) {
                        ADD_FAILURE() << "a DNS server of no known form: " << text;
                        continue;
                    }
                    // Servers are numbered from 0 in the order of the line, as factsOfJson numbers
                    // them by index, so a changed order shows as a difference.
                    const std::string prefix = "dns.servers." + decimal(count++);
                    facts[prefix + ".address"] = m[1];
                    facts[prefix + ".reachable"] = m[2] == "OK" ? "true" : "false";
                }
            }
            facts["dns.servers.count"] = decimal(count);
        } else {
            ADD_FAILURE() << "a line of no known form: " << line;
        }
    }
    facts["pings.order"] = pingOrder;
    return facts;
}

// The same names for the JSON object; texts as the text report shows them (its
// escapes), link speed and duplex as the text's one list of details. The hosts of the
// public targets and the controller's host, which the text does not show, are taken
// out into `hostsOnlyInJson`.
Facts factsOfJson(const json& report, std::map<std::string, std::string>& hostsOnlyInJson) {
    Facts facts;
    // Flattens nested objects into dotted names: {"network": {"prefix_len": 24}} becomes
    // "network.prefix_len" with the value "24". It is a std::function captured by reference
    // because a lambda held in auto cannot name itself to recurse.
    std::function<void(const std::string&, const json&)> add = [&](const std::string& path,
                                                                   const json& value) {
        if (value.is_object()) {
            for (const auto& [key, member] : value.items()) {
                // The top level has an empty path, so its members get no leading dot.
                add(path.empty() ? key : path + "." + key, member);
            }
        } else if (value.is_array()) {
            // The two lists a report has, pings and DNS servers, are handled separately below; a
            // list that gets here would have no counterpart in the text.
            ADD_FAILURE() << path << " is a list in an unexpected place";
        } else if (value.is_string()) {
            facts[path] = kv::visibleText(value.get<std::string>());
        } else {
            // Strings are handled before this, since dump() would put quotes around them; a number
            // gives the bare digits that the text patterns capture.
            facts[path] = value.dump();  // true, false or a number; never null
            EXPECT_FALSE(value.is_null()) << path;
        }
    };
    // A copy from which the parts handled by hand are removed; what remains is flattened at the
    // end, so a new member of the JSON is compared without a change here.
    json rest = report;
    std::string pingOrder;
    for (const json& ping : report.value("pings", json::array())) {
        const std::string name = ping.at("name");
        pingOrder += name + " ";
        json members = ping;
        members.erase("name");
        // The text shows the gateway's host in its line, so that one stays a fact to compare; for
        // the public targets it shows only the name.
        if (name != "Gateway") {
            hostsOnlyInJson[name] = members.at("host");
            members.erase("host");
        }
        add("pings." + name, members);
    }
    facts["pings.order"] = pingOrder;
    // at() throws when the member is missing, so a report without a DNS section fails the test.
    const json servers = report.at("dns").at("servers");
    for (std::size_t i = 0; i < servers.size(); ++i) {
        add("dns.servers." + decimal(i), servers[i]);
    }
    facts["dns.servers.count"] = decimal(servers.size());
    // Both were added above; left in, their lists would be reported as being in an unexpected
    // place.
    rest.erase("pings");
    rest.erase("dns");
    if (rest.contains("domain_controller")) {
        hostsOnlyInJson["DC"] = rest["domain_controller"].at("host");
        rest["domain_controller"].erase("host");
    }
    if (rest.contains("network")) {
        // A reference, so the changes below reach rest before it is flattened.
        json& connection = rest["network"]["connection"];
        // Joins what the JSON keeps apart: "1 Gbps" and "FDX" become "1 Gbps, FDX", and a speed
        // without duplex stays "866.7 Mbps". With neither, no details fact is written, as for a
        // text line without " - ".
        std::string details = connection.value("link_speed", "");
        if (connection.contains("duplex")) {
            details += (details.empty() ? "" : ", ") + connection["duplex"].get<std::string>();
        }
        if (!details.empty()) {
            connection["details"] = details;
        }
        // The separate members have to go, or they would be extra facts with no partner in the
        // text. Erasing an absent key does nothing.
        connection.erase("link_speed");
        connection.erase("duplex");
    }
    add("", rest);
    return facts;
}

// The machines of the tests below: each changes the report fixture's domain-joined,
// wired computer and says what its JSON has and leaves out.
struct MachineCase {
    std::string what;
    // Has to run before m.services(), which captures the device facts and deviceFails by value and
    // hands the answers to a new FakeNetwork. A plain function pointer is enough because the
    // lambdas capture nothing.
    void (*change)(Machine&);
    // List positions in a pointer count from 0: "/pings/3" is the fourth entry, the gateway, and
    // its absence means that the list ends after Cloudflare.
    std::vector<std::pair<std::string, json>> present;  // JSON pointer, value
    std::vector<std::string> absent;                    // JSON pointers
};

using kv::test_values::ip;

// Built at the first call and then shared by the tests, each of which applies a case to a fresh
// Machine.
const std::vector<MachineCase>& machines() {
    static const std::vector<MachineCase> cases = {
        {"domain-joined, wired, everything answering",
         [](Machine&) {},
         {{"/identity/domain_fqdn", "corp.example.com"},
          {"/domain_controller/name", "dc1.corp.example.com"},
          {"/domain_controller/avg_ms", 3},
          {"/network/prefix_len", 24},
          {"/pings/3/name", "Gateway"}},
         {"/identity/microsoft_login"}},
        {"device facts unavailable",
         [](Machine& m) { m.deviceFails = true; },
         {{"/identity/user", "CORP\\alice.novakova"}},
         {"/device"}},
        {"no outbound address",
         [](Machine& m) { m.answers.outbound = kv::Error("network is unreachable"); },
         {{"/pings/0/name", "Microsoft"}},
         {"/network"}},
        {"an outbound answer without an address",
         [](Machine& m) { m.answers.outbound = kv::netdiag::OutboundInterfaceInfo{}; },
         {},
         {"/network"}},
        {"an outbound address without prefix or hardware address",
         [](Machine& m) {
             // Prefix 0 and an empty hardware address count as not known and are left out, while
             // the address itself keeps the network section.
             m.answers.outbound = kv::netdiag::OutboundInterfaceInfo{ip("2001:db8::5"), 0, ""};
         },
         {{"/network/outbound_ip", "2001:db8::5"}},
         {"/network/prefix_len", "/network/mac"}},
        {"no gateway",
         [](Machine& m) { m.answers.gateway = kv::Error("default gateway not found"); },
         {{"/pings/2/name", "Cloudflare"}},
         {"/pings/3"}},
        {"local account on Wi-Fi",
         [](Machine& m) {
             // The third value is filled although the account is in no domain; the report must go
             // by the joined flags and not by whether a name is there.
             m.answers.identity = {"alice", false, "PC-0142", false};
             // The speed comes without a unit here, and the report is expected to add "Mbps".
             m.answers.connection = {
                 kv::netdiag::ConnectionType::WiFi, "wlan0", "Office 5G", "866.7", "", ""};
         },
         {{"/identity/domain_joined", false},
          {"/network/connection/name", "Office 5G"},
          {"/network/connection/link_speed", "866.7 Mbps"}},
         {"/identity/domain_fqdn", "/identity/microsoft_login", "/domain_controller",
          "/network/connection/duplex"}},
        {"domain-joined, no controller found",
         [](Machine& m) { m.answers.dcHost = kv::Error("no controller"); },
         {{"/identity/domain_fqdn", "corp.example.com"}},
         {"/domain_controller"}},
        {"domain-joined without a domain name",
         [](Machine& m) { m.answers.identity.DomainName.clear(); },
         {{"/identity/domain_fqdn", ""}},
         {"/domain_controller"}},
        {"controller silent, known by its address only",
         [](Machine& m) {
             // An empty name is a successful answer, not an error. The report then falls back on
             // the address, so the name and the host are both 10.20.0.10.
             m.answers.dcFqdn = std::string();
             m.answers.silentHosts = {"10.20.0.10"};
         },
         {{"/domain_controller/name", "10.20.0.10"}, {"/domain_controller/reachable", false}},
         {"/domain_controller/avg_ms"}},
        {"Azure AD joined, sign-in host answering",
         [](Machine& m) {
             m.answers.identity = {"AzureAD\\alice", false, "AzureAD", true};
         },
         {{"/identity/microsoft_login/host", "login.microsoftonline.com"},
          {"/identity/microsoft_login/avg_ms", 31}},
         {"/identity/domain_fqdn", "/domain_controller"}},
        {"Azure AD and domain joined, sign-in host silent",
         [](Machine& m) {
             // When both flags are set the Azure AD side wins: the sign-in host is reported and
             // the domain name and controller are left out, although the fixture still has answers
             // for them.
             m.answers.identity.AzureADJoined = true;
             m.answers.silentHosts = {"login.microsoftonline.com"};
         },
         {{"/identity/microsoft_login/reachable", false}},
         {"/identity/microsoft_login/avg_ms", "/identity/domain_fqdn", "/domain_controller"}},
        {"VPN with link details the line leaves out",
         [](Machine& m) {
             // Speed and duplex are both given, yet neither may appear, so the JSON must follow
             // the same rule as the text's connection line.
             m.answers.connection = {
                 kv::netdiag::ConnectionType::DialupVPN, "Corp VPN", "", "1 Gbps", "", "FDX"};
         },
         {{"/network/connection/type", "Dialup/VPN"}, {"/network/connection/name", "Corp VPN"}},
         {"/network/connection/link_speed", "/network/connection/duplex"}},
        {"nothing answering, no DNS server",
         [](Machine& m) {
             m.answers.silentHosts = {"*"};
             // No servers gives an empty list in the JSON, not a missing member.
             m.answers.dnsServers = {};
         },
         {{"/pings/0/reachable", false},
          {"/pings/3/reachable", false},
          {"/dns/servers", json::array()}},
         {"/pings/0/avg_ms", "/pings/3/avg_ms", "/domain_controller/avg_ms"}},
        {"Google silent, Cloudflare under a millisecond, a DNS server silent",
         [](Machine& m) {
             m.answers.silentHosts = {"8.8.8.8"};
             // Zero is a measured time: avg_ms must be present with 0, unlike silent Google, which
             // has no avg_ms. The text has to show it as the digit 0 as well, or the ping pattern
             // would not match.
             m.answers.pingTimes["1.1.1.1"] = 0ms;
         },
         {{"/pings/1/reachable", false},
          {"/pings/2/avg_ms", 0},
          {"/dns/servers/1/reachable", false}},
         {"/pings/1/avg_ms"}},
    };
    return cases;
}

// No member anywhere is null.
void expectNoNull(const json& value, const std::string& path = "") {
    EXPECT_FALSE(value.is_null()) << path;
    // Covers objects and lists alike; for a list, items() gives the index as the key, so a failure
    // names a place such as "/pings/2/avg_ms".
    if (value.is_structured()) {
        for (const auto& [key, member] : value.items()) {
            expectNoNull(member, path + "/" + key);
        }
    }
}

// The fixture unchanged, compared as a whole: a member too many fails as well as a missing one.
// The order of members in an object does not matter, that of the lists does.
TEST(ReportJson, WholeObjectOfADomainJoinedWiredComputer) {
    Machine m;
    const json expected = json::parse(R"({
        "device": {
            "hostname": "PC-0142",
            "windows_version": "Windows 11 Pro, 64 bit, 23H2.4317",
            "manufacturer": "Dell Inc.",
            "model": "Latitude 5440",
            "serial_number": "7XK2Q33"
        },
        "identity": {
            "user": "CORP\\alice.novakova",
            "domain_joined": true,
            "azure_ad_joined": false,
            "domain_fqdn": "corp.example.com"
        },
        "domain_controller": {
            "name": "dc1.corp.example.com", "host": "10.20.0.10", "reachable": true, "avg_ms": 3
        },
        "network": {
            "outbound_ip": "10.20.0.2",
            "prefix_len": 24,
            "mac": "02:00:0a:14:00:02",
            "connection": {"type": "Ethernet", "name": "eth0", "link_speed": "1 Gbps",
                           "duplex": "FDX"}
        },
        "pings": [
            {"name": "Microsoft", "host": "www.microsoft.com", "reachable": true, "avg_ms": 23},
            {"name": "Google", "host": "8.8.8.8", "reachable": true, "avg_ms": 14},
            {"name": "Cloudflare", "host": "1.1.1.1", "reachable": true, "avg_ms": 9},
            {"name": "Gateway", "host": "10.20.0.1", "reachable": true, "avg_ms": 1}
        ],
        "dns": {
            "servers": [
                {"address": "10.20.0.53", "reachable": true},
                {"address": "10.20.0.54", "reachable": false}
            ]
        }
    })");
    EXPECT_EQ(reportJson(gatherReportFacts(m.services())), expected);
}

// One run's facts, written as text and as JSON: every fact of the text is in the JSON
// with the same value, and the JSON has no fact the text does not show but the hosts of
// the public ping targets and of the controller.
TEST(ReportJson, TextAndJsonOfOneRunSayTheSameFacts) {
    for (const MachineCase& c : machines()) {
        SCOPED_TRACE(c.what);
        Machine m;
        c.change(m);
        // Gathered once and given to both writers, so a difference can only come from the writing.
        const ReportFacts facts = gatherReportFacts(m.services());
        const std::string text = reportText(facts, "Windows version");
        const json report = reportJson(facts);
        std::map<std::string, std::string> hosts;
        // Comparing the whole maps finds a fact missing on either side. The call also fills hosts,
        // which the checks below rely on.
        EXPECT_EQ(factsOfJson(report, hosts), factsOfText(text)) << text << report.dump(2);
        // erase() returns 1 for each key it removes, so a sum of 3 shows that all three public
        // targets had a host in the JSON.
        EXPECT_EQ(hosts.erase("Microsoft") + hosts.erase("Google") + hosts.erase("Cloudflare"), 3u);
        if (facts.domainController) {
            // A missing entry would be created empty by the brackets and fail the comparison.
            EXPECT_EQ(hosts["DC"], "10.20.0.10");
        }
    }
}

TEST(ReportJson, FactsTheTextLeavesOutAreLeftOut) {
    for (const MachineCase& c : machines()) {
        SCOPED_TRACE(c.what);
        Machine m;
        c.change(m);
        const json report = reportJson(gatherReportFacts(m.services()));
        ASSERT_TRUE(report.is_object());
        expectNoNull(report);
        for (const auto& [pointer, value] : c.present) {
            const json::json_pointer at(pointer);
            // Checked before at(), which would throw for a missing member. As an ASSERT it ends
            // the test here, so the machines after this one are not tried.
            ASSERT_TRUE(report.contains(at)) << pointer << "\n" << report.dump(2);
            EXPECT_EQ(report.at(at), value) << pointer;
        }
        for (const std::string& pointer : c.absent) {
            // This also holds when a parent is missing, so a case that means a single member, such
            // as "/network/prefix_len", lists another member of the same parent as present.
            EXPECT_FALSE(report.contains(json::json_pointer(pointer))) << pointer << "\n"
                                                                       << report.dump(2);
        }
        // The members every report has.
        for (const char* always : {"/identity/user", "/identity/domain_joined",
                                   "/identity/azure_ad_joined", "/pings/2", "/dns/servers"}) {
            // "/pings/2" is the last public target; the gateway after it may be missing. The DNS
            // list may be empty but has to be there.
            EXPECT_TRUE(report.contains(json::json_pointer(always))) << always;
        }
    }
}

// Every probe runs once, in the order the report shows its sections, while the facts
// are gathered; writing the text and the JSON asks nothing more.
TEST(ReportFacts, GatheringRunsEachProbeOnceInTheReportsOrder) {
    struct Case {
        std::string what;
        void (*change)(FakeAnswers&);
        // The expected sequence, with the host after "PingOnce". The DNS check appears once
        // although the fixture has two servers: it is one call for the whole list.
        std::vector<std::string> calls;
    } cases[] = {
        {"domain-joined, wired",
         [](FakeAnswers&) {},
         {"GetIdentityInfo", "DomainControllerHost", "DomainControllerFQDN", "PingOnce 10.20.0.10",
          "GetOutboundInterfaceInfo", "DetectConnectionType", "PingOnce www.microsoft.com",
          "PingOnce 8.8.8.8", "PingOnce 1.1.1.1", "DefaultGatewayIP", "PingOnce 10.20.0.1",
          "ListDNSServers", "CheckDNSServerAvailability"}},
        {"Azure AD joined",
         [](FakeAnswers& a) {
             // The sign-in host is pinged in the place where a domain-joined computer has its
             // controller looked up and pinged.
             a.identity = {"AzureAD\\alice", false, "AzureAD", true};
         },
         {"GetIdentityInfo", "PingOnce login.microsoftonline.com", "GetOutboundInterfaceInfo",
          "DetectConnectionType", "PingOnce www.microsoft.com", "PingOnce 8.8.8.8",
          "PingOnce 1.1.1.1", "DefaultGatewayIP", "PingOnce 10.20.0.1", "ListDNSServers",
          "CheckDNSServerAvailability"}},
        {"local account without outbound address or gateway",
         [](FakeAnswers& a) {
             a.identity = {"alice", false, "PC-0142", false};
             // Without an outbound address the connection type is not asked for. The gateway is
             // still asked for, but its error leaves no address to ping.
             a.outbound = kv::Error("network is unreachable");
             a.gateway = kv::Error("default gateway not found");
         },
         {"GetIdentityInfo", "GetOutboundInterfaceInfo", "PingOnce www.microsoft.com",
          "PingOnce 8.8.8.8", "PingOnce 1.1.1.1", "DefaultGatewayIP", "ListDNSServers",
          "CheckDNSServerAvailability"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        c.change(m.answers);
        std::shared_ptr<FakeNetwork> network;
        // Also hands out the fake network behind these services, whose record of calls is read
        // below.
        kv::services::SupportServices services = m.services(&network);
        int deviceReads = 0;
        // Wraps the reader to count its calls, since the network's record does not include it. The
        // capture copies the old function before the assignment; calling services.deviceInfo from
        // inside would call the wrapper itself without end.
        services.deviceInfo = [&deviceReads, read = services.deviceInfo] {
            ++deviceReads;
            return read();
        };
        const ReportFacts facts = gatherReportFacts(services);
        EXPECT_EQ(deviceReads, 1);
        EXPECT_EQ(network->callSequence(), c.calls);
        // The results are dropped: the two writers run only to show that they start no probe.
        reportText(facts);
        reportJson(facts);
        EXPECT_EQ(deviceReads, 1);
        // The sequence itself was compared above, so an unchanged length is enough to show that
        // nothing was added.
        EXPECT_EQ(network->callSequence().size(), c.calls.size());
    }
}

}  // namespace
}  // namespace kv::support_card
