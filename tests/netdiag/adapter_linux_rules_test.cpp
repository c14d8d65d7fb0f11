// Where the adapter inventory finds name servers and DHCP servers on Linux, over
// hand-made resolver and lease files.

#include "netdiag/adapter_linux_rules.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

#include <map>

namespace kv::netdiag {
namespace {

using platform::NetworkInterface;

using test_values::ip;

// Turns addresses into text so that lists can be compared with literals and read in a failure
// message.
std::vector<std::string> texts(const std::vector<IPAddress>& list) {
    std::vector<std::string> out;
    for (const IPAddress& a : list) {
        out.push_back(a.toString());
    }
    return out;
}

TEST(LinuxResolverFiles, StateFileValues) {
    // SERVERS_EXTRA begins with a wanted key, so a key must match right up to the equals sign. The
    // DOMAINS line has outer spaces that have to be trimmed.
    const std::string text =
        "# This is private data. Do not parse.\n"
        "ADMIN_STATE=configured\n"
        "SERVERS=1.1.1.1\n"
        "  DOMAINS= corp.example  \n"
        "SERVERS_EXTRA=9.9.9.9\n"
        "SERVERS=8.8.8.8 8.8.4.4\n";
    EXPECT_EQ(stateFileValue(text, "SERVERS"), "8.8.8.8 8.8.4.4");  // the last one wins
    EXPECT_EQ(stateFileValue(text, "DOMAINS"), "corp.example");
    EXPECT_EQ(stateFileValue(text, "LLMNR"), std::nullopt);
    // A line without an equals sign is no entry, even when its text equals the key.
    EXPECT_EQ(stateFileValue("SERVER", "SERVER"), std::nullopt);
    // A key with nothing after it gives an empty value, which is distinct from a missing key.
    EXPECT_EQ(stateFileValue("SERVERS=\n", "SERVERS"), "");
}

TEST(LinuxResolverFiles, ResolvedServerEntries) {
    const struct {
        const char* list;
        std::vector<std::string> want;
    } cases[] = {
        {"", {}},
        {"192.168.1.1 2001:db8::53", {"192.168.1.1", "2001:db8::53"}},
        {"1.1.1.1:5353", {"1.1.1.1"}},
        {"[2606:4700::1111]:53", {"2606:4700::1111"}},
        {"[2606:4700::1111]:53%2#one.one.one.one", {"2606:4700::1111"}},
        {"fe80::1%3", {"fe80::1"}},
        {"9.9.9.9#dns.quad9.net", {"9.9.9.9"}},
        {"nonsense [fe80::1 10.0.0.1", {"10.0.0.1"}},
        {"  10.0.0.1\t10.0.0.2  ", {"10.0.0.1", "10.0.0.2"}},
    };
    // Only the address of each entry is kept: "[2606:4700::1111]:53%2#one.one.one.one" loses its
    // brackets, port, interface number and server name. An unreadable entry, such as the unclosed
    // "[fe80::1", is skipped without stopping the ones after it.
    for (const auto& c : cases) {
        EXPECT_EQ(texts(resolvedServers(c.list)), c.want) << c.list;
    }
}

TEST(LinuxResolverFiles, SearchDomains) {
    // A leading tilde marks a domain that systemd-resolved uses only for routing queries, so it is
    // passed over: "~corp.example" is skipped and "lab.example" is taken. With nothing else in the
    // list the result is empty.
    EXPECT_EQ(firstSearchDomain("~corp.example lab.example other.example"), "lab.example");
    EXPECT_EQ(firstSearchDomain("~."), "");
    EXPECT_EQ(firstSearchDomain(""), "");
    const struct {
        const char* conf;
        const char* want;
    } cases[] = {
        {"nameserver 10.0.0.53\n", ""},
        {"search corp.example lab.example\n", "corp.example"},
        {"domain corp.example\n", "corp.example"},
        {"domain one.example\nsearch two.example\n", "two.example"},  // the last line wins
        {"search\tcorp.example # office\n", "corp.example"},
        {"searching corp.example\n", ""},
        {"# search corp.example\n", ""},
    };
    // The keyword must be a whole word, so "searching" does not count, and a tab separates as well
    // as a space. Of several names on a search line the first is used.
    for (const auto& c : cases) {
        EXPECT_EQ(resolvConfSearchDomain(c.conf), c.want) << c.conf;
    }
}

// Three links: the loopback, a wired link with the default route (index 2) and a second
// link without one (index 3).
std::vector<NetworkInterface> table() {
    // Interface numbers are one higher than vector positions, so t[1] has index 2. The lookups in
    // the tests below are keyed by the index.
    std::vector<NetworkInterface> t(3);
    t[0].name = "lo";
    t[0].index = 1;
    t[0].loopback = true;
    t[1].name = "eth0";
    t[1].index = 2;
    t[1].gateways = {ip("192.168.1.1")};
    t[2].name = "eth1";
    t[2].index = 3;
    return t;
}

TEST(LinuxResolverFiles, ResolvConfServersGoToTheLinksWithADefaultRoute) {
    std::vector<NetworkInterface> t = table();
    LinuxResolverFiles files;
    files.resolvConf =
        "search corp.example\nnameserver 10.0.0.53\nnameserver 2001:db8::53\n"
        "nameserver not-an-address\n";
    // resolved's files are not read while resolv.conf names real servers.
    files.resolvedLink = [](std::uint32_t) -> std::optional<std::string> {
        return "SERVERS=9.9.9.9\n";
    };
    applyLinuxResolverFiles(t, files);
    EXPECT_TRUE(t[0].dnsServers.empty());
    EXPECT_EQ(texts(t[1].dnsServers), (std::vector<std::string>{"10.0.0.53", "2001:db8::53"}));
    EXPECT_EQ(t[1].dnsSuffix, "corp.example");
    EXPECT_TRUE(t[2].dnsServers.empty());
    EXPECT_EQ(t[2].dnsSuffix, "");
}

TEST(LinuxResolverFiles, BehindTheStubEachLinkHasResolvedsServers) {
    const std::map<std::uint32_t, std::string> state = {
        {1, "SERVERS=10.9.9.9\n"},  // the loopback is never given servers
        {2, "SERVERS=192.168.1.1 [fd00::53]:53\nDOMAINS=~. home.example\n"},
        {3, "ADMIN_STATE=unmanaged\n"},
    };
    // A loopback name server, IPv4 or IPv6, means a local stub, so the real servers have to come
    // from the files for each link.
    for (const char* stub : {"nameserver 127.0.0.53\noptions edns0\n", "nameserver ::1\n"}) {
        SCOPED_TRACE(stub);
        std::vector<NetworkInterface> t = table();
        LinuxResolverFiles files;
        files.resolvConf = stub;
        files.resolvedLink = [&](std::uint32_t index) -> std::optional<std::string> {
            auto it = state.find(index);
            return it == state.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        applyLinuxResolverFiles(t, files);
        EXPECT_TRUE(t[0].dnsServers.empty());
        EXPECT_EQ(texts(t[1].dnsServers), (std::vector<std::string>{"192.168.1.1", "fd00::53"}));
        // The routing entry "~." comes first in DOMAINS and is skipped.
        EXPECT_EQ(t[1].dnsSuffix, "home.example");
        // This link's file exists but has no SERVERS entry, so the list stays empty and the
        // servers of the other link are not borrowed.
        EXPECT_TRUE(t[2].dnsServers.empty());
    }
}

TEST(LinuxResolverFiles, NetworkdLeasesNameTheDHCPServer) {
    const struct {
        const char* name;
        std::optional<std::string> lease;
        bool enabled;
        std::string server;
    } cases[] = {
        {"no lease", std::nullopt, false, ""},
        {"lease with server", "ADDRESS=192.168.1.7\nSERVER_ADDRESS=192.168.1.1\n", true,
         "192.168.1.1"},
        {"lease without server", "ADDRESS=192.168.1.7\n", true, ""},
        {"damaged server", "SERVER_ADDRESS=192.168.1\n", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NetworkInterface> t = table();
        LinuxResolverFiles files;
        files.networkdLease = [&](std::uint32_t index) {
            // Only eth0 has a lease, so eth1 must stay without DHCP in every case.
            return index == 2 ? c.lease : std::nullopt;
        };
        applyLinuxResolverFiles(t, files);
        // The presence of a lease is what turns DHCP on. A missing or damaged server address, such
        // as the three-part "192.168.1", leaves only the server empty.
        EXPECT_EQ(t[1].dhcpEnabled, c.enabled);
        // An unset address prints as empty text, which is how the table expresses that no server
        // is known.
        EXPECT_EQ(t[1].dhcpServer.toString(), c.server);
        EXPECT_FALSE(t[2].dhcpEnabled);
    }
}

}  // namespace
}  // namespace kv::netdiag
