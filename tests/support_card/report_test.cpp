// The diagnostic report: every section and line for a typical computer, and what each
// section says when a fact is missing, failing or of another kind.

#include "support_card/report.h"

#include <set>

#include <gtest/gtest.h>

#include "report_fixture.h"
#include "support/test_values.h"

namespace kv::support_card {
namespace {

using testing::FakeAnswers;
using testing::FakeNetwork;
using testing::Machine;
using testing::section;
using namespace std::chrono_literals;

// Passes the operating system caption explicitly, so the expected texts are the same on each
// platform the tests are built for. The caption that applies when the argument is left out has its
// own test below.
std::string report(Machine& m) {
    return generateSupportEmailBody("en", m.services(), "Windows version");
}

using kv::test_values::ip;

// Compares the complete text byte for byte with an unchanged Machine, which pins the order of the
// sections, the captions and the blank line closing each section. A change of wording in the
// report therefore has to be repeated here. The second DNS server is dead by default, so a FAIL
// inside an otherwise healthy report is covered too.
TEST(SupportReport, WholeReportOfADomainJoinedWiredComputer) {
    Machine m;
    const std::string expected =
        "=== Device Information ===\r\n"
        "Hostname: PC-0142\r\n"
        "Windows version: Windows 11 Pro, 64 bit, 23H2.4317\r\n"
        "Manufacturer: Dell Inc.\r\n"
        "Model: Latitude 5440\r\n"
        "Serial number: 7XK2Q33\r\n"
        "\r\n"
        "=== Identity ===\r\n"
        "User: CORP\\alice.novakova\r\n"
        "Domain joined: true\r\n"
        "Azure AD joined: false\r\n"
        "Domain FQDN: corp.example.com\r\n"
        "DC: dc1.corp.example.com (avg 3 ms)\r\n"
        "\r\n"
        "=== Network ===\r\n"
        "Outbound IP: 10.20.0.2/24 (02:00:0a:14:00:02)\r\n"
        "Connection: Ethernet (eth0) - 1 Gbps, FDX\r\n"
        "\r\n"
        "=== Ping Status ===\r\n"
        "Microsoft: OK (avg 23 ms)\r\n"
        "Google: OK (avg 14 ms)\r\n"
        "Cloudflare: OK (avg 9 ms)\r\n"
        "Gateway (10.20.0.1): OK (avg 1 ms)\r\n"
        "\r\n"
        "=== DNS Diagnostics ===\r\n"
        "DNS Servers: 10.20.0.53 (OK), 10.20.0.54 (FAIL)\r\n"
        "\r\n";
    EXPECT_EQ(report(m), expected);
    // The interface language does not change a byte.
    EXPECT_EQ(generateSupportEmailBody("cs", m.services(), "Windows version"), expected);
}

// Leaves out the third argument, so the caption comes from the platform the code is built for. The
// value behind it still comes from the fake computer, which is why a Windows name is expected
// after "Operating system:" as well.
TEST(SupportReport, OperatingSystemLineIsNamedForThePlatform) {
    Machine m;
    const std::string text = generateSupportEmailBody("en", m.services());
#ifdef _WIN32
    // The line breaks on both sides make the search match a whole line, so extra text before the
    // caption or after the build number would fail.
    const std::string line = "\r\nWindows version: Windows 11 Pro, 64 bit, 23H2.4317\r\n";
#else
    const std::string line = "\r\nOperating system: Windows 11 Pro, 64 bit, 23H2.4317\r\n";
#endif
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

// A failing device query must take its heading and blank line with it: the text has to begin
// directly with the identity heading. Finding the DNS heading, which belongs to the last section,
// shows that the report was still carried through to its end.
TEST(SupportReport, DeviceFailureLeavesOutTheDeviceSectionOnly) {
    Machine m;
    m.deviceFails = true;
    const std::string text = report(m);
    EXPECT_TRUE(text.starts_with("=== Identity ===\r\n")) << text;
    EXPECT_EQ(text.find("Hostname"), std::string::npos);
    EXPECT_NE(text.find("=== DNS Diagnostics ===\r\n"), std::string::npos);
}

// Each case changes the default answers of a domain-joined computer and lists only the lines that
// depend on the kind of account. A cloud join takes precedence: with both joins set, the sign-in
// host is reported and no domain controller is looked up.
TEST(SupportReport, IdentitySection) {
    struct Case {
        std::string what;
        // A plain function pointer is enough because the lambdas capture nothing; one with a
        // capture would not convert and would not compile.
        void (*change)(FakeAnswers&);
        std::string lines;  // between "Azure AD joined" and the blank line
        // Counts the look-ups as well as checking the text, because a needless query leaves no
        // trace in the report. It is 0 for local and cloud-joined accounts and for a domain join
        // without a name, and 1 even when the look-up fails, so a failure is not retried.
        int controllerLookups;
    } cases[] = {
        {"domain controller found by address and full name", [](FakeAnswers&) {},
         "Domain FQDN: corp.example.com\r\nDC: dc1.corp.example.com (avg 3 ms)\r\n", 1},
        {"local account",
         [](FakeAnswers& a) {
             // The domain field holds the computer's name here, yet no "Domain FQDN" line is
             // expected: the joined flag decides, not whether the name is filled in.
             a.identity = {"alice", false, "PC-0142", false};
         },
         "", 0},
        {"cloud-joined, sign-in host answering",
         [](FakeAnswers& a) {
             a.identity = {"AzureAD\\alice", false, "AzureAD", true};
         },
         "Microsoft login (login.microsoftonline.com): reachable (avg 31 ms)\r\n", 0},
        {"cloud-joined, sign-in host silent",
         [](FakeAnswers& a) {
             a.identity = {"AzureAD\\alice", false, "AzureAD", true};
             a.silentHosts = {"login.microsoftonline.com"};
         },
         "Microsoft login (login.microsoftonline.com): unreachable\r\n", 0},
        {"cloud- and domain-joined: the cloud line only",
         [](FakeAnswers& a) { a.identity.AzureADJoined = true; },
         "Microsoft login (login.microsoftonline.com): reachable (avg 31 ms)\r\n", 0},
        {"no full name: the controller's address is shown",
         [](FakeAnswers& a) { a.dcFqdn = std::string(); },
         "Domain FQDN: corp.example.com\r\nDC: 10.20.0.10 (avg 3 ms)\r\n", 1},
        {"full name look-up failing: the address is shown",
         [](FakeAnswers& a) { a.dcFqdn = kv::Error("nltest failed: exit status 1 (stderr: )"); },
         "Domain FQDN: corp.example.com\r\nDC: 10.20.0.10 (avg 3 ms)\r\n", 1},
        {"controller known by name only, pinged by that name",
         [](FakeAnswers& a) {
             // The time and the shown name come from different answers. Only "dc7" is given 44 ms,
             // so "avg 44 ms" proves that the ping went to the host answer, while the line still
             // shows the full name dc1.corp.example.com.
             a.dcHost = std::string("dc7");
             a.pingTimes["dc7"] = 44ms;
         },
         "Domain FQDN: corp.example.com\r\nDC: dc1.corp.example.com (avg 44 ms)\r\n", 1},
        {"controller silent", [](FakeAnswers& a) { a.silentHosts = {"10.20.0.10"}; },
         "Domain FQDN: corp.example.com\r\nDC: dc1.corp.example.com (unreachable)\r\n", 1},
        {"no controller found: no DC line",
         [](FakeAnswers& a) {
             // Without a controller there is nothing to ping or show, so the DC line goes, but the
             // domain name is already known from the identity and stays.
             a.dcHost = kv::Error("could not parse domain controller from nltest output");
         },
         "Domain FQDN: corp.example.com\r\n", 1},
        {"controller look-up giving an empty text: no DC line",
         [](FakeAnswers& a) { a.dcHost = std::string(); }, "Domain FQDN: corp.example.com\r\n", 1},
        {"joined without a domain name: nothing is looked up",
         [](FakeAnswers& a) { a.identity.DomainName.clear(); }, "Domain FQDN: \r\n", 0},
    };
    // A new Machine for each case keeps one case's silent hosts or changed names from leaking into
    // the next.
    for (const Case& c : cases) {
        Machine m;
        c.change(m.answers);
        // Receives the fake network that the report ran against, so its call counts can be read
        // after the text has been generated.
        std::shared_ptr<FakeNetwork> network;
        const std::string text =
            generateSupportEmailBody("en", m.services(&network), "Windows version");
        // Read after the change was applied, so the three common lines follow the identity the
        // case has set and need not be repeated in the table.
        const kv::sysinfo::IdentityInfo& id = m.answers.identity;
        const std::string expected =
            "=== Identity ===\r\nUser: " + id.LoggedInUser +
            "\r\nDomain joined: " + (id.DomainJoined ? "true" : "false") +
            "\r\nAzure AD joined: " + (id.AzureADJoined ? "true" : "false") + "\r\n" + c.lines +
            "\r\n";
        EXPECT_EQ(section(text, "=== Identity ==="), expected) << c.what;
        EXPECT_EQ(network->calls("DomainControllerHost"), c.controllerLookups) << c.what;
        // The section uses the identity for several lines, but it must be asked for once and the
        // answer reused.
        EXPECT_EQ(network->calls("GetIdentityInfo"), 1) << c.what;
    }
}

// The outbound address decides whether the section exists at all: an error or an answer without an
// address removes it, even when the connection itself is known. An unknown connection, in
// contrast, still gets its line.
TEST(SupportReport, NetworkSection) {
    using kv::netdiag::ConnectionInfo;
    using kv::netdiag::ConnectionType;
    using kv::netdiag::OutboundInterfaceInfo;
    // A prefix length of 0 leaves out the slash part and an empty hardware address leaves out the
    // parentheses. The wired speed already contains its unit ("1 Gbps"), while the Wi-Fi rate is a
    // bare number that the report completes, so "866.7" becomes "866.7 Mbps".
    struct Case {
        std::string what;
        Result<OutboundInterfaceInfo> outbound;
        ConnectionInfo connection;
        std::string lines;  // empty: no section
    } cases[] = {
        {"wired with speed and duplex",
         OutboundInterfaceInfo{ip("10.20.0.2"), 24, "02:00:0a:14:00:02"},
         {ConnectionType::Ethernet, "Ethernet", "", "1 Gbps", "", "FDX"},
         "Outbound IP: 10.20.0.2/24 (02:00:0a:14:00:02)\r\n"
         "Connection: Ethernet (Ethernet) - 1 Gbps, FDX\r\n"},
        {"wired, duplex only",
         OutboundInterfaceInfo{ip("10.20.0.2"), 24, ""},
         {ConnectionType::Ethernet, "eth0", "", "", "", "HDX"},
         "Outbound IP: 10.20.0.2/24\r\nConnection: Ethernet (eth0) - HDX\r\n"},
        {"wired, speed only",
         OutboundInterfaceInfo{ip("10.20.0.2"), 0, "02:00:0a:14:00:02"},
         {ConnectionType::Ethernet, "eth0", "", "100 Mbps", "", ""},
         "Outbound IP: 10.20.0.2 (02:00:0a:14:00:02)\r\nConnection: Ethernet (eth0) - 100 "
         "Mbps\r\n"},
        {"wired without link details",
         OutboundInterfaceInfo{ip("10.20.0.2"), 0, ""},
         {ConnectionType::Ethernet, "eth0", "", "", "", ""},
         "Outbound IP: 10.20.0.2\r\nConnection: Ethernet (eth0)\r\n"},
        {"Wi-Fi shows the network name and the receive rate",
         OutboundInterfaceInfo{ip("192.168.1.34"), 24, "a4:c3:f0:11:22:33"},
         {ConnectionType::WiFi, "Wi-Fi", "Office 5G", "866.7", "", ""},
         "Outbound IP: 192.168.1.34/24 (a4:c3:f0:11:22:33)\r\n"
         "Connection: WiFi (Office 5G) - 866.7 Mbps\r\n"},
        {"Wi-Fi without a network name or rate",
         OutboundInterfaceInfo{ip("192.168.1.34"), 24, ""},
         {ConnectionType::WiFi, "Wi-Fi", "", "", "", ""},
         "Outbound IP: 192.168.1.34/24\r\nConnection: WiFi (Wi-Fi)\r\n"},
        {"VPN: no link details even when known",
         OutboundInterfaceInfo{ip("10.8.0.6"), 32, ""},
         {ConnectionType::DialupVPN, "Corp VPN", "", "1 Gbps", "", "FDX"},
         "Outbound IP: 10.8.0.6/32\r\nConnection: Dialup/VPN (Corp VPN)\r\n"},
        {"unknown connection", OutboundInterfaceInfo{ip("10.20.0.2"), 24, ""}, ConnectionInfo{},
         "Outbound IP: 10.20.0.2/24\r\nConnection: Unknown ()\r\n"},
        {"IPv6 outbound address",
         OutboundInterfaceInfo{ip("2001:db8::5"), 0, ""},
         {ConnectionType::Ethernet, "eth0", "", "", "", ""},
         "Outbound IP: 2001:db8::5\r\nConnection: Ethernet (eth0)\r\n"},
        {"no outbound address",
         kv::Error("dial udp 8.8.8.8:80: connect: network is unreachable"),
         {ConnectionType::Ethernet, "eth0", "", "1 Gbps", "", "FDX"},
         ""},
        {"an answer without an address", OutboundInterfaceInfo{}, ConnectionInfo{}, ""},
    };
    for (const Case& c : cases) {
        Machine m;
        m.answers.outbound = c.outbound;
        m.answers.connection = c.connection;
        const std::string text = report(m);
        EXPECT_EQ(section(text, "=== Network ==="),
                  c.lines.empty() ? "" : "=== Network ===\r\n" + c.lines + "\r\n")
            << c.what;
        // Checks the seam left by the missing section: the identity section's one blank line must
        // be followed at once by the ping heading, with no second blank line or stray heading
        // between them.
        if (c.lines.empty()) {
            EXPECT_NE(
                text.find("DC: dc1.corp.example.com (avg 3 ms)\r\n\r\n=== Ping Status ===\r\n"),
                std::string::npos)
                << c.what << ": the identity section is followed by the pings";
        }
    }
}

// The three public hosts keep their lines whether they answer or not. The gateway line depends on
// knowing an address, so an error or an empty address drops it, while a known but silent gateway
// is shown as FAIL.
TEST(SupportReport, PingSection) {
    struct Case {
        std::string what;
        void (*change)(FakeAnswers&);
        std::string lines;
    } cases[] = {
        {"everything answering", [](FakeAnswers&) {},
         "Microsoft: OK (avg 23 ms)\r\nGoogle: OK (avg 14 ms)\r\nCloudflare: OK (avg 9 ms)\r\n"
         "Gateway (10.20.0.1): OK (avg 1 ms)\r\n"},
        {"Google silent, Cloudflare under a millisecond",
         [](FakeAnswers& a) {
             a.silentHosts = {"8.8.8.8"};
             // A time of zero is still an answer and must read "OK (avg 0 ms)". Success therefore
             // cannot be judged by the time being above zero.
             a.pingTimes["1.1.1.1"] = 0ms;
         },
         "Microsoft: OK (avg 23 ms)\r\nGoogle: FAIL\r\nCloudflare: OK (avg 0 ms)\r\n"
         "Gateway (10.20.0.1): OK (avg 1 ms)\r\n"},
        {"gateway silent", [](FakeAnswers& a) { a.silentHosts = {"10.20.0.1"}; },
         "Microsoft: OK (avg 23 ms)\r\nGoogle: OK (avg 14 ms)\r\nCloudflare: OK (avg 9 ms)\r\n"
         "Gateway (10.20.0.1): FAIL\r\n"},
        {"no gateway: no gateway line",
         [](FakeAnswers& a) { a.gateway = kv::Error("default gateway not found"); },
         "Microsoft: OK (avg 23 ms)\r\nGoogle: OK (avg 14 ms)\r\nCloudflare: OK (avg 9 ms)\r\n"},
        {"a gateway answer without an address", [](FakeAnswers& a) { a.gateway = kv::IPAddress(); },
         "Microsoft: OK (avg 23 ms)\r\nGoogle: OK (avg 14 ms)\r\nCloudflare: OK (avg 9 ms)\r\n"},
        {"nothing answering",
         [](FakeAnswers& a) {
             // The asterisk silences all hosts at once, including the gateway address set on the
             // next line. That address differs from the default, which shows that the label is
             // taken from the answer.
             a.silentHosts = {"*"};
             a.gateway = ip("192.168.77.1");
         },
         "Microsoft: FAIL\r\nGoogle: FAIL\r\nCloudflare: FAIL\r\nGateway (192.168.77.1): FAIL\r\n"},
    };
    for (const Case& c : cases) {
        Machine m;
        c.change(m.answers);
        EXPECT_EQ(section(report(m), "=== Ping Status ==="),
                  "=== Ping Status ===\r\n" + c.lines + "\r\n")
            << c.what;
    }
}

// Servers are listed in the order they were given, with no sorting by address family or state, and
// an empty list gives a line of its own instead of dropping the section.
TEST(SupportReport, DnsSectionEndsTheReport) {
    struct Case {
        std::vector<kv::netdiag::DNSServer> servers;
        std::set<std::string> dead;
        std::string line;
    } cases[] = {
        {{}, {}, "DNS Servers: none detected"},
        {{{"10.20.0.53", false}}, {}, "DNS Servers: 10.20.0.53 (OK)"},
        {{{"10.20.0.53", false}, {"10.20.0.54", false}},
         {"10.20.0.54"},
         "DNS Servers: 10.20.0.53 (OK), 10.20.0.54 (FAIL)"},
        {{{"2001:db8::53", false}, {"10.20.0.53", false}, {"10.20.0.54", false}},
         {"2001:db8::53", "10.20.0.53", "10.20.0.54"},
         "DNS Servers: 2001:db8::53 (FAIL), 10.20.0.53 (FAIL), 10.20.0.54 (FAIL)"},
    };
    for (const Case& c : cases) {
        Machine m;
        m.answers.dnsServers = c.servers;
        // Dead servers are matched by address, so each text here has to equal one in the server
        // list to have an effect.
        m.answers.deadDnsServers = c.dead;
        const std::string text = report(m);
        const std::string expected = "=== DNS Diagnostics ===\r\n" + c.line + "\r\n\r\n";
        // Matching the end of the whole text, not just the section, also proves that nothing
        // follows the DNS lines.
        EXPECT_TRUE(text.ends_with(expected)) << c.line << "\n" << text;
    }
}

// Looks for line breaks in both directions, since either half of the pair could be lost where
// lines are joined. For example, "a\n" fails at index 1 because the character before the line feed
// is not a carriage return.
TEST(SupportReport, EveryLineEndsWithCarriageReturnAndLineFeed) {
    Machine m;
    // A cloud-joined identity brings in the sign-in host line, which the whole-report test does
    // not contain.
    m.answers.identity = {"AzureAD\\alice", false, "AzureAD", true};
    const std::string text = report(m);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // The index is tested first, so a line feed at position 0 fails the check instead of
            // reading before the start of the text.
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        } else if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_TRUE(text.ends_with("\r\n\r\n"));
}

}  // namespace
}  // namespace kv::support_card
