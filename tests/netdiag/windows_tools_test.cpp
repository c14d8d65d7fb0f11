// Windows paths of the network facts, run under Wine: the IP helper's real adapter table,
// and the tools replaced by stand-ins that record their command lines.

#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "netdiag/connection_rules.h"
#include "netdiag/dc.h"
#include "netdiag/dns.h"
#include "netdiag/link_tools.h"
#include "netdiag/network.h"
#include "netdiag/network_platform.h"
#include "netdiag/outbound_interface.h"
#include "netdiag/ping.h"
#include "support/standin.h"

namespace kv::netdiag {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Every test of this fixture has the stand-in tools first on the search path.
class StandInTools : public ::testing::Test {
  protected:
    kv::testsupport::Standins standins;
};

bool documentedGatewayError(const std::string& text) {
    return text == "adapter has no gateway" || text == "default gateway not found" ||
           text.rfind("GetAdaptersAddresses: ", 0) == 0 || text.rfind("dial udp ", 0) == 0;
}

TEST(AdapterTable, GatewayFromTheSystemTable) {
    Result<IPAddress> gw = defaultGatewayFromAPI();
    if (gw.ok()) {
        std::cout << "gateway from GetAdaptersAddresses: " << gw->toString() << "\n";
        EXPECT_TRUE(gw->is4());
    } else {
        std::cout << "GetAdaptersAddresses path: " << gw.error().text() << "\n";
        EXPECT_TRUE(documentedGatewayError(gw.error().text())) << gw.error().text();
    }
}

TEST(AdapterTable, InterfacesAndTheOutboundNetwork) {
    Result<std::vector<NetInterface>> list = listInterfaces();
    ASSERT_TRUE(list.ok()) << list.error().text();
    ASSERT_FALSE(list->empty());
    for (const NetInterface& i : *list) {
        std::cout << "interface " << i.name << " up=" << i.up << " loopback=" << i.loopback
                  << " hw=" << formatHardwareAddr(i.hardwareAddr)
                  << " addresses=" << i.addresses.size() << "\n";
    }
    Result<IPAddress> outbound = OutboundIP();
    Result<OutboundInterfaceInfo> info = GetOutboundInterfaceInfo();
    ASSERT_EQ(outbound.ok(), info.ok());
    if (!outbound.ok()) {
        EXPECT_EQ(info.error().text(), outbound.error().text());
        return;
    }
    EXPECT_EQ(info->IP, *outbound);
    std::cout << "outbound " << info->IP.toString() << "/" << info->MaskBits << " "
              << info->HardwareAddr << "\n";
    bool held = false;
    for (const NetInterface& i : *list) {
        for (const InterfaceAddress& a : i.addresses) {
            held = held || a.ip == *outbound;
        }
    }
    if (held) {
        EXPECT_GT(info->MaskBits, 0);
        EXPECT_LE(info->MaskBits, 32);
    }
}

TEST(WMI, DNSServersOfTheAdapters) {
    std::vector<DNSServer> servers = ListDNSServers();
    std::cout << "DNS servers from WMI:";
    for (std::size_t i = 0; i < servers.size(); ++i) {
        std::cout << " " << servers[i].Address;
        EXPECT_FALSE(servers[i].Alive);
        EXPECT_FALSE(servers[i].Address.empty());
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(servers[i].Address, servers[j].Address);
        }
    }
    std::cout << "\n";
}

TEST(Winsock, LoopbackProbes) {
    std::vector<DNSServer> checked =
        CheckDNSServerAvailability({{"127.0.0.1", false}, {"[::1]", true}});
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_TRUE(checked[0].Alive);
    EXPECT_FALSE(checked[1].Alive);  // malformed: never looked up

    std::vector<DNSHostCheck> hosts = CheckDNSHosts({"", "localhost", "127.0.0.1"});
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].Host, "localhost");
    EXPECT_TRUE(hosts[0].Success);
    EXPECT_TRUE(hosts[1].Success);
}

TEST_F(StandInTools, ConnectionKindAsksPowerShellForTheWiredAdapter) {
    standins.out("powershell", "{\"LinkSpeed\":\"1 Gbps\",\"FullDuplex\":true}\r\n");
    standins.out("netsh", test::readFixture("netsh_wlan_one.txt"));
    ConnectionInfo c = DetectConnectionType();
    std::cout << "connection " << connectionTypeText(c.Type) << " (" << c.Interface << ")\n";
    Calls log = standins.commandLines();
    if (c.Type == ConnectionType::Ethernet) {
        EXPECT_EQ(c.LinkSpeed, "1 Gbps");
        EXPECT_EQ(c.Duplex, "FDX");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], (std::vector<std::string>{"powershell", "-NoProfile", "-NonInteractive",
                                                    "-Command", netAdapterScript(c.Interface)}));
    } else if (c.Type == ConnectionType::WiFi) {
        EXPECT_EQ(c.SSID, "Office: 5 GHz");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0][0], "netsh");
    } else {
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(StandInTools, PowerShellGetsTheQuotedAdapterName) {
    standins.out("powershell", "{\"LinkSpeed\":\"100 Mbps\",\"FullDuplex\":false}");
    EthernetLink link = getEthernetSpeedDuplex("Bob's \"LAN\" 2");
    EXPECT_EQ(link.speed, "100 Mbps");
    EXPECT_EQ(link.duplex, "HDX");
    Calls log = standins.commandLines();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].size(), 5u);
    EXPECT_EQ(log[0][4],
              "(Get-NetAdapter -Name 'Bob''s \"LAN\" 2' -ErrorAction SilentlyContinue | "
              "Select-Object LinkSpeed, FullDuplex) | ConvertTo-Json -Compress");

    standins.out("powershell", "");  // adapter not found
    EthernetLink none = getEthernetSpeedDuplex("Ethernet");
    EXPECT_EQ(none.speed, "");
    EXPECT_EQ(none.duplex, "");

    standins.out("powershell", "{\"LinkSpeed\":\"1 Gbps\",\"FullDuplex\":true}");
    standins.exit("powershell", 1);
    EXPECT_EQ(getEthernetSpeedDuplex("Ethernet").speed, "");  // a failed run gives nothing
}

TEST_F(StandInTools, NetshWlanShowInterfaces) {
    standins.out("netsh", test::readFixture("netsh_wlan_two.txt"));
    WifiLink link = currentWifiInfo("Wi-Fi");
    EXPECT_EQ(link.ssid, "Guest");
    EXPECT_EQ(link.receiveRate, "144");
    Calls log = standins.commandLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (std::vector<std::string>{"netsh", "wlan", "show", "interfaces"}));

    standins.exit("netsh", 1);
    EXPECT_EQ(currentWifiInfo("Wi-Fi").ssid, "");
}

TEST_F(StandInTools, IpconfigFallbackFindsTheOutboundBlock) {
    Result<IPAddress> outbound = OutboundIP();
    if (!outbound.ok()) {
        GTEST_SKIP() << "no outbound address under this Wine: " << outbound.error().text();
    }
    standins.out("ipconfig",
                 "\r\nWindows IP Configuration\r\n\r\nEthernet adapter Ethernet:\r\n"
                 "   Connection-specific DNS Suffix  . :\r\n"
                 "   IPv4 Address. . . . . . . . . . . : " +
                     outbound->toString() +
                     "\r\n   Default Gateway . . . . . . . . . : 10.99.0.1\r\n");
    Result<IPAddress> gw = defaultGatewayFromIpconfig();
    ASSERT_TRUE(gw.ok()) << gw.error().text();
    EXPECT_EQ(gw->toString(), "10.99.0.1");
    Calls log = standins.commandLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (std::vector<std::string>{"ipconfig"}));

    // The whole operation: the table's answer when it has one, else the ipconfig one.
    Result<IPAddress> api = defaultGatewayFromAPI();
    Result<IPAddress> whole = DefaultGatewayIP();
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(*whole, api.ok() ? *api : *gw);
    EXPECT_EQ(standins.commandLines().size(), api.ok() ? 1u : 2u);

    standins.exit("ipconfig", 1);
    Result<IPAddress> failed = defaultGatewayFromIpconfig();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "exit status 1");
}

TEST_F(StandInTools, NltestHostAndFullName) {
    standins.out("nltest", test::readFixture("nltest_full.txt"));
    Result<std::string> host = DomainControllerHost("corp.example.com");
    ASSERT_TRUE(host.ok()) << host.error().text();
    EXPECT_EQ(*host, "10.0.0.5");
    Result<std::string> fqdn = DomainControllerFQDN("corp.example.com");
    ASSERT_TRUE(fqdn.ok());
    EXPECT_EQ(*fqdn, "DC01.corp.example.com");
    EXPECT_EQ(standins.commandLines(), (Calls{{"nltest", "/dsgetdc:corp.example.com"},
                                              {"nltest", "/dsgetdc:corp.example.com"}}));

    // A short name: the full name comes from the fallback, which runs nltest again.
    standins.out("nltest", test::readFixture("nltest_short_name_v6.txt"));
    Result<std::string> completed = DomainControllerFQDN("corp.example.com");
    ASSERT_TRUE(completed.ok());
    EXPECT_EQ(*completed, "DC01.example.com");
    EXPECT_EQ(standins.commandLines().size(), 4u);

    standins.out("nltest", test::readFixture("nltest_address_only.txt"));
    Result<std::string> none = DomainControllerFQDN("corp.example.com");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, "");
}

TEST_F(StandInTools, NltestFailures) {
    Result<std::string> empty = DomainControllerHost("");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text(), "domain name is empty");
    EXPECT_FALSE(DomainControllerFQDN("").ok());
    EXPECT_TRUE(standins.commandLines().empty());

    standins.err("nltest", "Getting DC name failed: Status = 1355 0x54b ERROR_NO_SUCH_DOMAIN");
    standins.exit("nltest", 1355);
    Result<std::string> host = DomainControllerHost("corp.example.com");
    ASSERT_FALSE(host.ok());
    EXPECT_EQ(host.error().text(),
              "nltest failed: exit status 1355 (stderr: Getting DC name failed: Status = 1355 "
              "0x54b ERROR_NO_SUCH_DOMAIN)");
    ASSERT_NE(host.error().cause(), nullptr);
    EXPECT_EQ(host.error().cause()->text(), "exit status 1355");
    Result<std::string> fqdn = DomainControllerFQDN("corp.example.com");
    ASSERT_FALSE(fqdn.ok());
    EXPECT_EQ(fqdn.error().text(), host.error().text());

    standins.exit("nltest", 0);
    standins.err("nltest", "");
    standins.out("nltest", "The command completed successfully\r\n");
    Result<std::string> unparsed = DomainControllerHost("corp.example.com");
    ASSERT_FALSE(unparsed.ok());
    EXPECT_EQ(unparsed.error().text(), "could not parse domain controller from nltest output");
    Result<std::string> noName = DomainControllerFQDN("corp.example.com");
    ASSERT_TRUE(noName.ok());  // the fallback's error is not passed on
    EXPECT_EQ(*noName, "");
}

TEST_F(StandInTools, PingCommandLineAndResults) {
    standins.out("ping", test::readFixture("ping_win_ok.txt"));
    PingResult ok = PingOnce({"GW (10.0.0.1)", "10.0.0.1"});
    EXPECT_TRUE(ok.Success);
    EXPECT_EQ(ok.AvgRTT.count(), 3);
    EXPECT_FALSE(ok.LastError.has_value());
    EXPECT_EQ(standins.commandLines(), (Calls{{"ping", "-n", "3", "-w", "2000", "10.0.0.1"}}));

    standins.out("ping", test::readFixture("ping_win_replies_only.txt"));
    EXPECT_EQ(PingOnce({"x", "10.0.0.1"}).AvgRTT.count(), 1);

    // Standard error is captured with standard output.
    standins.out("ping", "");
    standins.err("ping", "Reply from 10.0.0.1: bytes=32 time=9ms TTL=64\r\n");
    EXPECT_EQ(PingOnce({"x", "10.0.0.1"}).AvgRTT.count(), 9);

    standins.err("ping", "");
    standins.out("ping", test::readFixture("ping_win_ok.txt"));
    standins.exit("ping", 1);
    PingResult failed = PingOnce({"x", "10.0.0.1"});
    EXPECT_FALSE(failed.Success);
    EXPECT_EQ(failed.AvgRTT.count(), 0);
    ASSERT_TRUE(failed.LastError.has_value());
    EXPECT_EQ(failed.LastError->text(), "exit status 1");
}

}  // namespace
}  // namespace kv::netdiag
