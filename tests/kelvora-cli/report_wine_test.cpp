// kelvora-cli.exe report under Wine, end to end: the device facts from Wine's registry
// and WMI, the network facts from its IP helper and sockets, and the tools (ping,
// nltest, dsregcmd, powershell, netsh) replaced by stand-ins first on the search path,
// so that nothing is pinged. The lines must agree with what Wine reports to this test
// process and with the host's own files (its host name, its default route).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/environment.h"
#include "common/text.h"
#include "netdiag/dns.h"
#include "netdiag/network.h"
#include "platform/process.h"
#include "report_lines.h"
#include "support/build_paths.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/standin.h"
#include "sysinfo/device.h"

namespace kv::cli {
namespace {

using kv::test::reportLines;
using kv::testsupport::nativePath;
using kv::testsupport::readFile;

// The host's default gateway from its routing table (Z: is the host's root); empty
// when it has none.
std::string hostDefaultGateway() {
    const std::string table = readFile("Z:\\proc\\net\\route");
    for (std::string_view line : splitLines(table)) {
        std::vector<std::string_view> f;
        for (std::string_view field : splitAll(line, "\t")) {
            f.push_back(trimSpace(field));
        }
        unsigned gateway = 0;
        if (f.size() > 2 && f[1] == "00000000" &&
            std::sscanf(std::string(f[2]).c_str(), "%x", &gateway) == 1 && gateway != 0) {
            return decimal(gateway & 0xFF) + "." + decimal((gateway >> 8) & 0xFF) + "." +
                   decimal((gateway >> 16) & 0xFF) + "." + decimal(gateway >> 24);
        }
    }
    return {};
}

class ReportUnderWine : public ::testing::Test {
  protected:
    void SetUp() override {
        standins.serve(nativePath(KELVORA_CLI_EXE));
        standins.out("ping",
                     "\r\nPinging host with 32 bytes of data:\r\n"
                     "Reply from 10.20.0.1: bytes=32 time=6ms TTL=64\r\n"
                     "Reply from 10.20.0.1: bytes=32 time=8ms TTL=64\r\n"
                     "Reply from 10.20.0.1: bytes=32 time=7ms TTL=64\r\n\r\n"
                     "Ping statistics for 10.20.0.1:\r\n"
                     "    Packets: Sent = 3, Received = 3, Lost = 0 (0% loss),\r\n"
                     "Approximate round trip times in milli-seconds:\r\n"
                     "    Minimum = 6ms, Maximum = 8ms, Average = 7ms\r\n");
        standins.out("dsregcmd",
                     "+----------------------------------------------------------------------+\r\n"
                     "| Device State                                                         |\r\n"
                     "+----------------------------------------------------------------------+\r\n"
                     "             AzureAdJoined : NO\r\n"
                     "          EnterpriseJoined : NO\r\n"
                     "              DomainJoined : YES\r\n");
        standins.out("powershell", "{\"LinkSpeed\":\"1 Gbps\",\"FullDuplex\":true}\r\n");
    }

    // The controller of `domain`, at 10.20.0.10, as nltest names it; its full name.
    std::string serveController(const std::string& domain) {
        const std::string controller = "DC01." + domain + ".example";
        standins.out("nltest", "           DC: \\\\" + controller +
                                   "\r\n      Address: \\\\10.20.0.10\r\n     Dom Name: " + domain +
                                   "\r\nThe command completed successfully\r\n");
        return controller;
    }

    kv::testsupport::Standins standins;
    // A domain user: the environment's domain differs from the computer's name.
    kv::testsupport::ScopedEnv userDomain_{"USERDOMAIN", "CORP"};
    kv::testsupport::ScopedEnv userName_{"USERNAME", "alice"};
};

TEST_F(ReportUnderWine, DeviceAndNetworkLinesAgreeWithWineAndTheHost) {
    // What Wine reports to this process, asked first: the first WMI query of a Wine
    // session starts its service processes, which would otherwise inherit the output
    // pipe of the program under test and hold it open.
    auto [device, status] = sysinfo::GetDeviceInfo();
    ASSERT_TRUE(status.ok());
    const std::string windowsVersion = sysinfo::readWindowsVersion();
    const std::string domain = sysinfo::GetIdentityInfo().DomainName;
    Result<netdiag::OutboundInterfaceInfo> outbound = netdiag::GetOutboundInterfaceInfo();
    Result<kv::IPAddress> wineGateway = netdiag::DefaultGatewayIP();
    const std::vector<netdiag::DNSServer> dnsServers =
        netdiag::CheckDNSServerAvailability(netdiag::ListDNSServers());

    const std::string controller = serveController(domain);

    Result<platform::ProcessOutput> run =
        platform::runProcess(nativePath(KELVORA_CLI_EXE), {"report"});
    ASSERT_TRUE(run.ok()) << run.error().text();
    EXPECT_EQ(run->exitCode, 0) << run->err;
    const std::string& report = run->out;
    std::printf("%s", report.c_str());
    EXPECT_NE(report.find("\r\n\r\n=== Identity ===\r\n"), std::string::npos)
        << "CR LF line ends survive standard output";
    EXPECT_EQ(report.find("\r\r\n"), std::string::npos);
    const std::map<std::string, std::string> lines = reportLines(report);

    // Device: what Wine reports here, and the host's own name.
    EXPECT_EQ(lines.at("Hostname"), device.Hostname);
    EXPECT_EQ(lines.at("Hostname"), trimSpace(readFile("Z:\\proc\\sys\\kernel\\hostname")));
    EXPECT_EQ(lines.at("Windows version"), windowsVersion);
    EXPECT_NE(lines.at("Windows version").find("Windows"), std::string::npos);
    EXPECT_NE(lines.at("Windows version").find(", 64 bit"), std::string::npos);
    EXPECT_EQ(lines.at("Manufacturer"), device.Manufacturer);
    EXPECT_EQ(lines.at("Model"), device.Model);
    EXPECT_EQ(lines.at("Serial number"), device.SerialNumber);

    // Identity: the domain user of the environment and the stand-ins' controller.
    EXPECT_EQ(lines.at("User"), "CORP\\alice");
    EXPECT_EQ(lines.at("Domain joined"), "true");
    EXPECT_EQ(lines.at("Azure AD joined"), "false");
    EXPECT_EQ(lines.at("Domain FQDN"), domain);
    EXPECT_EQ(lines.at("DC"), controller + " (avg 7 ms)");

    // Network: Wine's outbound address and the host's default route.
    if (outbound.ok()) {
        ASSERT_TRUE(lines.contains("Outbound IP")) << report;
        EXPECT_TRUE(lines.at("Outbound IP").starts_with(outbound->IP.toString()))
            << lines.at("Outbound IP");
        EXPECT_TRUE(lines.at("Connection").starts_with("Ethernet") ||
                    lines.at("Connection").starts_with("Unknown"))
            << lines.at("Connection");
    } else {
        EXPECT_EQ(report.find("=== Network ==="), std::string::npos) << outbound.error().text();
    }
    for (const char* target : {"Microsoft", "Google", "Cloudflare"}) {
        EXPECT_EQ(lines.at(target), "OK (avg 7 ms)") << target;
    }
    const std::string hostGateway = hostDefaultGateway();
    if (wineGateway.ok()) {
        const std::string gateway = wineGateway->toString();
        EXPECT_EQ(lines.at("Gateway (" + gateway + ")"), "OK (avg 7 ms)");
        if (!hostGateway.empty()) {
            EXPECT_EQ(gateway, hostGateway);
        }
    } else {
        EXPECT_EQ(report.find("Gateway ("), std::string::npos) << wineGateway.error().text();
    }

    // DNS: the servers Wine lists, each checked.
    std::string dns;
    for (const netdiag::DNSServer& server : dnsServers) {
        dns += (dns.empty() ? "" : ", ") + server.Address + (server.Alive ? " (OK)" : " (FAIL)");
    }
    EXPECT_EQ(lines.at("DNS Servers"), dns.empty() ? "none detected" : dns);

    // Every probe went to a stand-in: pings of the three targets, the gateway and the
    // controller; the identity tool and the controller look-ups.
    std::vector<std::string> pinged;
    int nltest = 0, dsregcmd = 0;
    for (const std::vector<std::string>& call : standins.commandLines()) {
        if (call.front() == "ping") {
            ASSERT_EQ(call.size(), 6u);
            EXPECT_EQ(std::vector<std::string>(call.begin() + 1, call.end() - 1),
                      (std::vector<std::string>{"-n", "3", "-w", "2000"}));
            pinged.push_back(call.back());
        } else if (call.front() == "nltest") {
            EXPECT_EQ(call, (std::vector<std::string>{"nltest", "/dsgetdc:" + domain}));
            ++nltest;
        } else if (call.front() == "dsregcmd") {
            EXPECT_EQ(call, (std::vector<std::string>{"dsregcmd", "/status"}));
            ++dsregcmd;
        }
    }
    std::vector<std::string> expectedPings = {"10.20.0.10", "www.microsoft.com", "8.8.8.8",
                                              "1.1.1.1"};
    if (wineGateway.ok()) {
        expectedPings.push_back(wineGateway->toString());
    }
    EXPECT_EQ(pinged, expectedPings);
    EXPECT_GE(nltest, 2) << "the controller's address and its full name";
    EXPECT_GE(dsregcmd, 1);
}

// report --json of the Windows program: one JSON object that says what the text of a
// run against the same stand-ins says.
TEST_F(ReportUnderWine, JsonAgreesWithTheText) {
    // Wine's services started by this process first (see above).
    ASSERT_TRUE(sysinfo::GetDeviceInfo().second.ok());
    const std::string domain = sysinfo::GetIdentityInfo().DomainName;
    const std::string controller = serveController(domain);
    Result<platform::ProcessOutput> text =
        platform::runProcess(nativePath(KELVORA_CLI_EXE), {"report"});
    Result<platform::ProcessOutput> run =
        platform::runProcess(nativePath(KELVORA_CLI_EXE), {"report", "--json"});
    ASSERT_TRUE(text.ok() && run.ok());
    EXPECT_EQ(run->exitCode, 0) << run->err;
    std::printf("%s", run->out.c_str());
    const nlohmann::json report = nlohmann::json::parse(run->out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run->out;
    const std::map<std::string, std::string> lines = reportLines(text->out);

    EXPECT_EQ(report["device"]["hostname"], lines.at("Hostname"));
    EXPECT_EQ(report["device"]["windows_version"], lines.at("Windows version"));
    EXPECT_EQ(report["device"]["serial_number"], lines.at("Serial number"));
    EXPECT_EQ(report["identity"]["user"], "CORP\\alice");
    EXPECT_EQ(report["identity"]["domain_joined"], true);
    EXPECT_EQ(report["identity"]["domain_fqdn"], lines.at("Domain FQDN"));
    EXPECT_EQ(report["domain_controller"]["name"], controller);
    EXPECT_EQ(report["domain_controller"]["host"], "10.20.0.10");
    EXPECT_EQ(report["domain_controller"]["avg_ms"], 7);
    EXPECT_EQ(report.contains("network"), lines.contains("Outbound IP"));
    const std::size_t gateways = text->out.find("\r\nGateway (") != std::string::npos ? 1 : 0;
    ASSERT_TRUE(report["pings"].is_array());
    EXPECT_EQ(report["pings"].size(), 3 + gateways);
    for (const nlohmann::json& ping : report["pings"]) {
        EXPECT_EQ(ping["reachable"], true) << ping.dump();
        EXPECT_EQ(ping["avg_ms"], 7) << ping.dump();
    }
    const std::string& dns = lines.at("DNS Servers");
    EXPECT_EQ(report["dns"]["servers"].size(),
              dns == "none detected" ? 0 : splitAll(dns, ", ").size());
}

}  // namespace
}  // namespace kv::cli
