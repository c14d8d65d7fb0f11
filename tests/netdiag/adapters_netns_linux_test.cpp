// The adapter inventory of `kelvora-cli inventory` inside a network namespace made for
// the test, with known veth addresses in every state, compared with what `ip -j addr`
// reports there. The namespace, its links and its /etc/netns folder carry this
// process's id and a random part, and are removed afterwards. Nothing leaves the
// namespace: the default routes point at addresses nobody holds.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace {

using nlohmann::json;

kv::Result<kv::platform::ProcessOutput> run(const std::vector<std::string>& argv) {
    return kv::platform::runProcess(
        argv.front(), {argv.begin() + 1, argv.end()},
        {kv::platform::StderrMode::Separate, {}, std::chrono::seconds(20)});
}

bool ok(const std::vector<std::string>& argv) {
    auto r = run(argv);
    const bool good = r.ok() && r->exitCode == 0;
    EXPECT_TRUE(good) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << " ... "
                      << argv.back() << ": " << (r.ok() ? r->err : r.error().text());
    return good;
}

// One address as `ip -j addr` shows it.
struct IpAddr {
    std::string local;
    int prefix = 0;
    bool tentative = false;
    bool dadfailed = false;
    bool deprecated = false;
    bool dynamic = false;
};

class AdapterInventoryInNamespace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "creating network namespaces needs root";
        }
        std::random_device rd;
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", rd() & 0xffffff);
        ns = "kv-adapters-" + std::to_string(::getpid()) + "-" + suffix;
        linkA = std::string("kva") + suffix + "a";
        linkB = std::string("kva") + suffix + "b";
        if (auto r = run({"ip", "netns", "add", ns}); !r.ok() || r->exitCode != 0) {
            GTEST_SKIP() << "network namespaces cannot be created here";
        }
        created = true;
        // The namespace's resolv.conf, which `ip netns exec` puts in place of the host's.
        etcDir = std::filesystem::path("/etc/netns") / ns;
        std::filesystem::create_directories(etcDir);
        std::ofstream(etcDir / "resolv.conf")
            << "# test resolver\nsearch lab.example corp.example\n"
               "nameserver 192.0.2.53\nnameserver 2001:db8::53\n";

        ASSERT_TRUE(
            ok({"ip", "-n", ns, "link", "add", linkA, "type", "veth", "peer", "name", linkB}));
        ASSERT_TRUE(ok(
            {"ip", "-n", ns, "link", "set", linkA, "address", "02:00:00:aa:bb:01", "mtu", "1400"}));
        // A's duplicate address detection runs long, so that its addresses stay tentative
        // while the test looks; B answers at once.
        ASSERT_TRUE(ok({"ip", "netns", "exec", ns, "sysctl", "-q", "-w",
                        "net.ipv6.conf." + linkA + ".accept_dad=1",
                        "net.ipv6.conf." + linkA + ".dad_transmits=100",
                        "net.ipv6.conf." + linkB + ".accept_dad=0"}));
        for (const std::string& link : {std::string("lo"), linkA, linkB}) {
            ASSERT_TRUE(ok({"ip", "-n", ns, "link", "set", link, "up"}));
        }
        const std::vector<std::vector<std::string>> addresses = {
            {"192.0.2.10/24"},                                                  // by hand
            {"198.51.100.7/25", "valid_lft", "3600", "preferred_lft", "3600"},  // leased
            {"2001:db8:1::10/64", "nodad"},                                     // by hand
            {"2001:db8:1::5/64", "nodad", "preferred_lft", "0"},                // deprecated
            {"2001:db8:2::7/128", "nodad", "valid_lft", "3600", "preferred_lft", "3600"},
            {"2001:db8:1::77/64"},  // tentative for 100 s
        };
        for (const auto& a : addresses) {
            std::vector<std::string> argv = {"ip", "-n", ns, "addr", "add"};
            argv.insert(argv.end(), a.begin(), a.end());
            argv.insert(argv.end(), {"dev", linkA});
            ASSERT_TRUE(ok(argv));
        }
        // The same address on both ends: B holds it already, so A's detection fails.
        ASSERT_TRUE(
            ok({"ip", "-n", ns, "addr", "add", "2001:db8:1::99/64", "nodad", "dev", linkB}));
        ASSERT_TRUE(ok({"ip", "-n", ns, "addr", "add", "2001:db8:1::99/64", "dev", linkA}));
        ASSERT_TRUE(
            ok({"ip", "-n", ns, "route", "add", "default", "via", "192.0.2.1", "dev", linkA}));
        ASSERT_TRUE(
            ok({"ip", "-n", ns, "-6", "route", "add", "default", "via", "fe80::1", "dev", linkA}));
    }

    void TearDown() override {
        if (created) {
            (void)run({"ip", "netns", "del", ns});
            std::error_code ec;
            std::filesystem::remove_all(etcDir, ec);
        }
    }

    // The addresses of `link` as `ip -j addr` reports them.
    std::vector<IpAddr> ipAddresses(const std::string& link) {
        auto r = run({"ip", "-n", ns, "-j", "addr", "show", "dev", link});
        EXPECT_TRUE(r.ok() && r->exitCode == 0);
        std::vector<IpAddr> out;
        if (!r.ok()) {
            return out;
        }
        for (const json& iface : json::parse(r->out)) {
            for (const json& a : iface.value("addr_info", json::array())) {
                IpAddr x;
                x.local = a.value("local", "");
                x.prefix = a.value("prefixlen", 0);
                x.tentative = a.value("tentative", false);
                x.dadfailed = a.value("dadfailed", false);
                x.deprecated = a.value("deprecated", false);
                x.dynamic = a.value("dynamic", false);
                out.push_back(x);
            }
        }
        return out;
    }

    // The inventory's "adapters" member, from kelvora-cli inside the namespace.
    json inventory() {
        auto r = run({"ip", "netns", "exec", ns, KELVORA_CLI_PATH, "inventory"});
        EXPECT_TRUE(r.ok() && r->exitCode == 0) << (r.ok() ? r->err : r.error().text());
        return r.ok() ? json::parse(r->out).at("adapters") : json();
    }

    std::string ns, linkA, linkB;
    std::filesystem::path etcDir;
    bool created = false;
};

TEST_F(AdapterInventoryInNamespace, AgreesWithIpAddr) {
    // Wait until B's answer has failed A's detection of the shared address.
    std::vector<IpAddr> hostA;
    for (int i = 0; i < 50; ++i) {
        hostA = ipAddresses(linkA);
        bool failed = false;
        for (const IpAddr& a : hostA) {
            failed = failed || (a.local == "2001:db8:1::99" && a.dadfailed);
        }
        if (failed) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const json adapters = inventory();
    hostA = ipAddresses(linkA);
    const std::vector<IpAddr> hostB = ipAddresses(linkB);
    ASSERT_TRUE(adapters.is_object()) << adapters.dump();

    // The premises: what the kernel made of the addresses.
    std::map<std::string, IpAddr> byAddress;
    for (const IpAddr& a : hostA) {
        byAddress[a.local] = a;
    }
    EXPECT_TRUE(byAddress["2001:db8:1::77"].tentative);
    EXPECT_TRUE(byAddress["2001:db8:1::99"].dadfailed);
    EXPECT_TRUE(byAddress["2001:db8:1::5"].deprecated);
    EXPECT_TRUE(byAddress["198.51.100.7"].dynamic);

    // The loopback is left out; both ends are listed.
    ASSERT_EQ(adapters.at("count"), 2) << adapters.dump(1);
    std::map<std::string, json> byName;
    for (const json& adapter : adapters.at("adapters")) {
        byName[adapter.at("friendly_name")] = adapter;
    }
    ASSERT_TRUE(byName.count(linkA) && byName.count(linkB)) << adapters.dump(1);
    const json& a = byName[linkA];
    const json& b = byName[linkB];

    // Addresses and prefixes: every address of `ip` except the tentative and the failed
    // ones, in its order.
    const auto expectSameAddresses = [](const json& adapter, const std::vector<IpAddr>& host) {
        std::vector<std::pair<std::string, int>> want, got;
        for (const IpAddr& h : host) {
            if (!h.tentative && !h.dadfailed) {
                want.emplace_back(h.local, h.prefix);
            }
        }
        for (const json& x : adapter.at("addresses")) {
            got.emplace_back(x.at("ip"), x.at("prefix_len"));
        }
        EXPECT_EQ(got, want) << adapter.dump(1);
    };
    expectSameAddresses(a, hostA);
    expectSameAddresses(b, hostB);

    // Origins and masks of A's addresses.
    const std::map<std::string, std::pair<std::string, std::string>> origins = {
        {"192.0.2.10", {"Manual", "255.255.255.0"}},
        {"198.51.100.7", {"DHCP", "255.255.255.128"}},
        {"2001:db8:1::10", {"Manual", ""}},
        {"2001:db8:1::5", {"Manual", ""}},
        {"2001:db8:2::7", {"DHCP", ""}},
    };
    std::set<std::string> seen;
    for (const json& x : a.at("addresses")) {
        const std::string address = x.at("ip");
        seen.insert(address);
        if (auto it = origins.find(address); it != origins.end()) {
            EXPECT_EQ(x.at("origin"), it->second.first) << address;
            EXPECT_EQ(x.at("subnet_mask"), it->second.second) << address;
            EXPECT_EQ(x.at("is_ipv6"), address.find(':') != std::string::npos) << address;
        }
    }
    for (const auto& [address, _] : origins) {
        EXPECT_TRUE(seen.count(address)) << address;
    }
    // B's kernel-made link-local address.
    bool linkLocal = false;
    for (const json& x : b.at("addresses")) {
        if (std::string(x.at("ip")).starts_with("fe80:")) {
            linkLocal = true;
            EXPECT_EQ(x.at("origin"), "Other");
            EXPECT_EQ(x.at("prefix_len"), 64);
        }
    }
    EXPECT_TRUE(linkLocal) << b.dump(1);

    // Identity, link and configuration of A.
    EXPECT_EQ(a.at("mac"), "02-00-00-AA-BB-01");
    EXPECT_EQ(a.at("status"), "Up");
    EXPECT_EQ(a.at("interface_type"), "Ethernet");
    EXPECT_EQ(a.at("mtu"), 1400);
    EXPECT_EQ(b.at("mtu"), 1500);
    // The speed as the namespace's sysfs tells it, in Mbit/s (veth: 10000).
    auto speed = run({"ip", "netns", "exec", ns, "cat", "/sys/class/net/" + linkA + "/speed"});
    ASSERT_TRUE(speed.ok() && speed->exitCode == 0);
    const std::uint64_t mbps = std::stoull(speed->out);
    EXPECT_EQ(a.at("transmit_speed_bps"), mbps * 1000000);
    EXPECT_EQ(a.at("receive_speed_bps"), mbps * 1000000);
    EXPECT_EQ(a.at("dhcp_enabled"), true);  // it holds a lease
    EXPECT_EQ(b.at("dhcp_enabled"), false);
    EXPECT_EQ(a.at("gateways"), json::parse(R"(["192.0.2.1", "fe80::1"])"));
    EXPECT_EQ(b.at("gateways"), json::array());
    // The namespace's resolv.conf names real servers: they belong to the link with the
    // default route.
    EXPECT_EQ(a.at("dns_servers"), json::parse(R"(["192.0.2.53", "2001:db8::53"])"));
    EXPECT_EQ(a.at("dns_suffix"), "lab.example");
    EXPECT_EQ(b.at("dns_servers"), json::array());
}

}  // namespace
