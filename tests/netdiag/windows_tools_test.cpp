// Windows paths of the network facts, run under Wine: the IP helper's real adapter table
// and WMI checked against the Linux host they mirror, and the tools replaced by
// stand-ins that record their command lines.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common/text.h"
#include "fixture.h"
#include "netdiag/adapters.h"
#include "netdiag/connection_rules.h"
#include "netdiag/dc.h"
#include "netdiag/dns.h"
#include "netdiag/dns_rules.h"
#include "netdiag/link_tools.h"
#include "netdiag/network.h"
#include "netdiag/network_platform.h"
#include "netdiag/outbound_interface.h"
#include "netdiag/ping.h"
#include "platform/interfaces.h"
#include "platform/linux_tables.h"
#include "support/build_paths.h"
#include "support/files.h"
#include "support/standin.h"

namespace kv::netdiag {
namespace {

using test::StandInTools;

using Calls = std::vector<std::vector<std::string>>;

// ---- the Windows answers against what the Linux host reports ----
//
// Wine answers GetAdaptersAddresses, the WMI adapter configuration and the UDP connect
// from the host's own interfaces, routes and resolver, which the test reads from the
// Linux side through Wine's drive Z:. Other tests may add or remove interfaces on this
// machine at any time, so the host is read before and after the Windows answer and the
// comparison is made only when both readings agree.

// An interface as the host's /sys/class/net tells it.
struct HostInterface {
    std::string name;
    long index = 0;
    bool up = false;  // up and running, as Wine reports the operational state
    bool loopback = false;
    std::string hardware;  // "aa:bb:cc:dd:ee:ff"

    bool operator==(const HostInterface&) const = default;
};

std::string hostFile(const std::string& linuxPath) {
    return kv::testsupport::readFile(kv::testsupport::nativePath(linuxPath));
}

// The host's interfaces in index order (the order of Wine's adapter table).
std::vector<HostInterface> hostInterfaces() {
    std::vector<HostInterface> list;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(kv::testsupport::nativePath("/sys/class/net"), ec)) {
        HostInterface h;
        h.name = entry.path().filename().string();
        const std::string dir = "/sys/class/net/" + h.name + "/";
        h.index = std::strtol(hostFile(dir + "ifindex").c_str(), nullptr, 10);
        const unsigned long flags = std::strtoul(hostFile(dir + "flags").c_str(), nullptr, 16);
        // Running is not among the stored flags: the kernel reports it for an interface
        // that is up with an operational state of up or unknown (as the loopback's is).
        const std::string state(trimSpace(hostFile(dir + "operstate")));
        h.up = (flags & 0x1) != 0 && (state == "up" || state == "unknown");  // IFF_UP
        h.loopback = (flags & 0x8) != 0;                                     // IFF_LOOPBACK
        h.hardware = std::string(trimSpace(hostFile(dir + "address")));
        if (h.hardware == "00:00:00:00:00:00") {
            h.hardware.clear();
        }
        list.push_back(h);
    }
    std::sort(list.begin(), list.end(),
              [](const HostInterface& a, const HostInterface& b) { return a.index < b.index; });
    return list;
}

// Runs `ask` between two readings of the host's interfaces and gives the reading when
// both agree; nothing when the host kept changing.
template <class Ask>
std::optional<std::vector<HostInterface>> steadyHost(Ask ask) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::vector<HostInterface> before = hostInterfaces();
        ask();
        if (hostInterfaces() == before) {
            return before;
        }
    }
    return std::nullopt;
}

TEST(AdapterTable, InterfacesAreTheHosts) {
    Result<std::vector<platform::NetworkInterface>> list = platform::listNetworkInterfaces();
    auto host = steadyHost([&] { list = platform::listNetworkInterfaces(); });
    if (!host) {
        GTEST_SKIP() << "the host's interfaces kept changing";
    }
    ASSERT_TRUE(list.ok()) << list.error().text();
    ASSERT_EQ(list->size(), host->size());
    for (std::size_t i = 0; i < host->size(); ++i) {
        const platform::NetworkInterface& w = (*list)[i];
        const HostInterface& h = (*host)[i];
        std::cout << "interface " << w.name << " up=" << w.up << " loopback=" << w.loopback
                  << " hw=" << formatHardwareAddr(w.hardwareAddress)
                  << " addresses=" << w.addresses.size() << "\n";
        EXPECT_EQ(w.name, h.name);
        EXPECT_EQ(w.loopback, h.loopback) << h.name;
        EXPECT_EQ(w.up, h.up) << h.name;
        EXPECT_EQ(formatHardwareAddr(w.hardwareAddress), h.hardware) << h.name;
    }
}

// The host's IPv4 addresses with their prefixes, from the kernel's routing trie: the
// local addresses ("/32 host LOCAL") with the longest connected network ("link
// UNICAST") holding each (32 when none does); the loopback network left out.
std::set<std::pair<std::string, int>> hostIPv4Addresses(const std::string& fibTrie) {
    std::vector<std::pair<IPAddress, int>> networks;
    std::vector<IPAddress> locals;
    IPAddress leaf;
    for (std::string_view raw : splitLines(fibTrie)) {
        const std::string_view line = trimSpace(raw);
        if (line.starts_with("|-- ")) {
            leaf = IPAddress::parse(line.substr(4)).value_or(IPAddress());
        } else if (line.starts_with("/") && !leaf.empty()) {
            const int prefix = std::atoi(std::string(line.substr(1)).c_str());
            if (line.ends_with("host LOCAL") && prefix == 32 && leaf.v4Bytes()[0] != 127) {
                locals.push_back(leaf);
            } else if (line.ends_with("link UNICAST")) {
                networks.emplace_back(leaf, prefix);
            }
        }
    }
    std::set<std::pair<std::string, int>> out;
    for (const IPAddress& local : locals) {
        int prefix = 32;
        int best = -1;
        for (const auto& [network, length] : networks) {
            if (length > best && network.prefixContains(length, local)) {
                best = length;
            }
        }
        out.emplace(local.toString(), best >= 0 ? best : prefix);
    }
    return out;
}

// The host's IPv6 addresses per interface from /proc/net/if_inet6 (address, index,
// prefix length, scope, flags, name, in hexadecimal where numbers), without the
// loopback's and without tentative (0x40) or failed (0x08) ones.
std::set<std::tuple<std::string, std::string, int>> hostIPv6Addresses(const std::string& text) {
    std::set<std::tuple<std::string, std::string, int>> out;
    for (std::string_view raw : splitLines(text)) {
        std::vector<std::string> f;
        for (std::string_view w : splitAll(trimSpace(raw), " ")) {
            if (!w.empty()) {
                f.emplace_back(w);
            }
        }
        if (f.size() < 6 || f[0].size() != 32 || f[5] == "lo") {
            continue;
        }
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < 32; i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(f[0].substr(i, 2), nullptr, 16)));
        }
        const unsigned long flags = std::stoul(f[4], nullptr, 16);
        if ((flags & (0x40 | 0x08)) != 0) {
            continue;
        }
        out.emplace(f[5], IPAddress::fromBytes(bytes).toString(),
                    static_cast<int>(std::stoul(f[2], nullptr, 16)));
    }
    return out;
}

TEST(AdapterInventory, WinesAdaptersAreTheHosts) {
    Result<std::vector<AdapterDetail>> list = GetAllAdaptersDetail();
    std::string fibTrie, ifInet6;
    auto host = steadyHost([&] {
        fibTrie = hostFile("/proc/net/fib_trie");
        ifInet6 = hostFile("/proc/net/if_inet6");
        list = GetAllAdaptersDetail();
    });
    if (!host || fibTrie != hostFile("/proc/net/fib_trie") ||
        ifInet6 != hostFile("/proc/net/if_inet6")) {
        GTEST_SKIP() << "the host's interfaces kept changing";
    }
    ASSERT_TRUE(list.ok()) << list.error().text();

    // Every host interface but the loopback, in order, with its hardware address.
    std::vector<HostInterface> expected;
    for (const HostInterface& h : *host) {
        if (!h.loopback) {
            expected.push_back(h);
        }
    }
    ASSERT_EQ(list->size(), expected.size());
    std::set<std::pair<std::string, int>> wine4;
    std::set<std::tuple<std::string, std::string, int>> wine6;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const AdapterDetail& a = (*list)[i];
        std::string mac = expected[i].hardware;
        std::replace(mac.begin(), mac.end(), ':', '-');
        std::transform(mac.begin(), mac.end(), mac.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
        std::cout << "adapter " << a.FriendlyName << " " << a.MACAddress << " " << a.Status << " "
                  << a.InterfaceType << " mtu " << a.MTU << ":";
        EXPECT_EQ(a.FriendlyName, expected[i].name);
        EXPECT_EQ(a.MACAddress, mac) << a.FriendlyName;
        EXPECT_EQ(a.Status, expected[i].up ? "Up" : "Down") << a.FriendlyName;
        EXPECT_EQ(std::to_string(a.MTU),
                  std::string(trimSpace(hostFile("/sys/class/net/" + a.FriendlyName + "/mtu"))));
        for (const AddressDetail& ad : a.Addresses) {
            std::cout << " " << ad.IP << "/" << ad.PrefixLen;
            if (ad.IsIPv6) {
                EXPECT_EQ(ad.SubnetMask, "");
                wine6.emplace(a.FriendlyName, ad.IP, ad.PrefixLen);
            } else {
                EXPECT_EQ(ad.SubnetMask, subnetMaskText(ad.PrefixLen)) << ad.IP;
                wine4.emplace(ad.IP, ad.PrefixLen);
            }
        }
        std::cout << "\n";
    }
    // Addresses and prefixes: IPv4 as the routing trie has them, IPv6 per interface.
    EXPECT_EQ(wine4, hostIPv4Addresses(fibTrie));
    EXPECT_EQ(wine6, hostIPv6Addresses(ifInet6));
}

TEST(AdapterTable, OutboundInterfaceAndGatewayAreTheHosts) {
    Result<IPAddress> outbound = OutboundIP();
    Result<OutboundInterfaceInfo> info = GetOutboundInterfaceInfo();
    Result<IPAddress> gw = defaultGatewayFromAPI();
    ASSERT_EQ(outbound.ok(), info.ok());
    if (!outbound.ok()) {
        // No route to 8.8.8.8 on the host: every path reports the connect's error.
        EXPECT_EQ(info.error().text(), outbound.error().text());
        ASSERT_FALSE(gw.ok());
        EXPECT_EQ(gw.error().text(), outbound.error().text());
        return;
    }
    Result<std::vector<platform::NetworkInterface>> list = platform::listNetworkInterfaces();
    ASSERT_TRUE(list.ok()) << list.error().text();
    const platform::NetworkInterface* holder = platform::interfaceHolding(*list, *outbound);
    ASSERT_NE(holder, nullptr) << outbound->toString();
    std::cout << "outbound " << info->IP.toString() << "/" << info->MaskBits << " "
              << info->HardwareAddr << " on " << holder->name << "\n";
    EXPECT_EQ(info->IP, *outbound);
    EXPECT_EQ(info->HardwareAddr,
              std::string(trimSpace(hostFile("/sys/class/net/" + holder->name + "/address"))));
    // Linux keeps its IPv4 addresses in no text file, so the prefix length is checked for
    // its range only.
    EXPECT_GT(info->MaskBits, 0);
    EXPECT_LE(info->MaskBits, 32);

    // The gateway: the host's lowest-metric default route of the holder's interface.
    const std::vector<IPAddress> hostGateways = platform::defaultGatewaysOf(
        platform::parseProcNetRoute(hostFile("/proc/net/route")), holder->name);
    if (hostGateways.empty()) {
        ASSERT_FALSE(gw.ok());
        EXPECT_EQ(gw.error().text(), "adapter has no gateway");
    } else {
        ASSERT_TRUE(gw.ok()) << gw.error().text();
        std::cout << "gateway from GetAdaptersAddresses: " << gw->toString() << "\n";
        EXPECT_EQ(*gw, hostGateways.front());
    }
}

TEST(WMI, DNSServersAreTheHostResolvers) {
    std::vector<DNSServer> servers = ListDNSServers();
    std::cout << "DNS servers from WMI:";
    std::vector<std::string> addresses;
    for (const DNSServer& server : servers) {
        std::cout << " " << server.Address;
        EXPECT_FALSE(server.Alive);
        addresses.push_back(server.Address);
    }
    std::cout << "\n";
    // Wine's adapters carry the servers of the host's resolv.conf, in its order; the list
    // names each once.
    std::vector<DNSServer> expected;
    appendDNSServers(expected, parseResolvConfNameservers(hostFile("/etc/resolv.conf")));
    std::vector<std::string> expectedAddresses;
    for (const DNSServer& server : expected) {
        expectedAddresses.push_back(server.Address);
    }
    EXPECT_EQ(addresses, expectedAddresses);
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

TEST_F(StandInTools, ConnectionKindIsTheHosts) {
    standins.out("powershell", "{\"LinkSpeed\":\"1 Gbps\",\"FullDuplex\":true}\r\n");
    standins.out("netsh", test::readFixture("netsh_wlan_one.txt"));
    ConnectionInfo c;
    auto host = steadyHost([&] { c = DetectConnectionType(); });
    if (!host) {
        GTEST_SKIP() << "the host's interfaces kept changing";
    }
    std::cout << "connection " << connectionTypeText(c.Type) << " (" << c.Interface << ")\n";
    // The Windows rule on the host's interfaces: Wine lists them under their Linux names,
    // in index order, with their working state.
    std::vector<platform::NetworkInterface> hostTable;
    for (const HostInterface& h : *host) {
        platform::NetworkInterface n;
        n.name = h.name;
        n.up = h.up;
        n.loopback = h.loopback;
        hostTable.push_back(n);
    }
    const ConnectionChoice expected = chooseConnection(hostTable, &interfaceKind);
    EXPECT_EQ(c.Type, expected.type);
    EXPECT_EQ(c.Interface, expected.interfaceName);
    // The link details come from the stand-ins: the host's own speed is not what Wine's
    // PowerShell would print, and the host has no Wi-Fi for netsh to report.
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
    for (const kv::testsupport::StandinCall& call : standins.calls()) {
        EXPECT_EQ(call.window, "hidden") << call.tool;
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
