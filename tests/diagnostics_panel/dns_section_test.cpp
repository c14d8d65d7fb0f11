/*
 * Exercises the DNS part of the panel from the check itself to what is shown and logged. A fake
 * network supplies servers and host answers, the check collects them into one result, and that
 * result is then graded, turned into text and turned into log fields. The grading and text cases
 * build their input by hand, so they need no network object.
 */
#include "diagnostics_panel/dns_section.h"

#include <gtest/gtest.h>

#include "fake_network.h"

namespace kv::diagnostics_panel {
namespace {

using kv::netdiag::DNSHostCheck;
using kv::netdiag::DNSServer;

// Servers are judged before hosts: with none alive the level is red even if the hosts resolve.
// With at least one alive, the hosts decide: all resolving or none configured is green, some is
// yellow, none is red.
TEST(DnsSectionTest, LevelByServersAndHosts) {
    const DNSServer alive{"10.0.0.53", true}, dead{"10.0.0.54", false};
    const DNSHostCheck ok{"a.example", true}, bad{"b.example", false};
    const struct {
        DnsCheck check;
        statusLevel level;
    } cases[] = {
        {{{}, {ok}}, statusRed},             // no server listed
        {{{dead}, {ok, ok}}, statusRed},     // all hosts resolve, no server alive
        {{{dead, alive}, {}}, statusGreen},  // no test hosts configured
        {{{alive}, {ok, ok, ok}}, statusGreen},
        {{{alive}, {ok, ok, bad}}, statusYellow},  // two of three resolve
        {{{alive}, {bad, ok}}, statusYellow},
        {{{alive}, {bad, bad}}, statusRed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dnsLevel(c.check), c.level)
            << c.check.servers.size() << " servers, " << c.check.hosts.size() << " hosts";
    }
}

TEST(DnsSectionTest, ServersLineAndHostLinesInBothLanguages) {
    const std::vector<DNSServer> servers = {{"10.0.0.53", true}, {"fd00::53", false}};
    // The verdict word is translated only for failures; "OK" is the same in both languages. An
    // IPv6 address is written without brackets.
    EXPECT_EQ(dnsServersText(servers, "en"), "Servers: 10.0.0.53 (OK), fd00::53 (FAIL)");
    EXPECT_EQ(dnsServersText(servers, "cs"), "Servery: 10.0.0.53 (OK), fd00::53 (CHYBA)");
    EXPECT_EQ(dnsServersText({{"10.0.0.53", true}}, "en"), "Servers: 10.0.0.53 (OK)");
    // An empty list replaces the whole line, caption included.
    EXPECT_EQ(dnsServersText({}, "en"), "not detected");
    EXPECT_EQ(dnsServersText({}, "cs"), "nenalezeny");

    const std::vector<DNSHostCheck> hosts = {{"example.com", true}, {"nowhere.invalid", false}};
    EXPECT_EQ(dnsHostLines(hosts, "en"),
              (std::vector<std::string>{"example.com: OK", "nowhere.invalid: FAIL"}));
    EXPECT_EQ(dnsHostLines(hosts, "cs"),
              (std::vector<std::string>{"example.com: OK", "nowhere.invalid: CHYBA"}));
    EXPECT_TRUE(dnsHostLines({}, "en").empty());
}

TEST(DnsSectionTest, CheckSkipsEmptyHostNamesAndRecordListsBoth) {
    kv::services::testing::FakeNetwork fake;
    // Both servers are listed as not alive, yet only the second is named as dead. The first must
    // come out alive, which shows that the check sets the flag itself instead of passing on the
    // listed one.
    fake.change([](kv::services::testing::FakeAnswers& a) {
        a.dnsServers = {{"10.0.0.53", false}, {"10.0.0.54", false}};
        a.deadDnsServers = {"10.0.0.54"};
        a.unresolvedHosts = {"intranet.example.com"};
    });
    const DnsCheck check = runDnsCheck(fake, {"example.com", "", "intranet.example.com"});
    ASSERT_EQ(check.servers.size(), 2u);
    EXPECT_TRUE(check.servers[0].Alive);
    EXPECT_FALSE(check.servers[1].Alive);
    ASSERT_EQ(check.hosts.size(), 2u) << "the empty entry yields no line";
    // One dead server of two does not lower the level; the yellow comes from one host of two
    // resolving.
    EXPECT_EQ(dnsLevel(check), statusYellow);

    const kv::logging::Fields want = {
        {"dns_servers", kv::logging::RecordList{{{"address", "10.0.0.53"}, {"alive", true}},
                                                {{"address", "10.0.0.54"}, {"alive", false}}}},
        {"hosts", kv::logging::RecordList{{{"host", "example.com"}, {"success", true}},
                                          {{"host", "intranet.example.com"}, {"success", false}}}},
    };
    EXPECT_EQ(dnsCheckFields(check), want);
    const kv::logging::Fields none = {{"dns_servers", kv::logging::RecordList{}},
                                      {"hosts", kv::logging::RecordList{}}};
    EXPECT_EQ(dnsCheckFields(DnsCheck{}), none) << "empty lists, not missing fields";
}

}  // namespace
}  // namespace kv::diagnostics_panel
