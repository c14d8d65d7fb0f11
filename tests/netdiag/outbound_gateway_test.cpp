#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/line_scan.h"
#include "netdiag/outbound_interface.h"

namespace kv::netdiag {
namespace {

IPAddress ip(const char* text) {
    return *IPAddress::parse(text);
}

InterfaceAddress v4net(const char* addr, std::vector<std::uint8_t> mask) {
    return {ip(addr), std::move(mask)};
}

TEST(OutboundInterface, FirstContainingNetworkWins) {
    NetInterface down;  // listing its addresses failed
    down.name = "broken";
    down.addressesKnown = false;
    down.addresses = {v4net("10.0.0.9", {255, 0, 0, 0})};

    NetInterface v6only;
    v6only.name = "v6";
    v6only.hardwareAddr = {1, 2, 3, 4, 5, 6};
    v6only.addresses = {{ip("fd00::2"), std::vector<std::uint8_t>(16, 0)}};

    NetInterface eth;
    eth.name = "Ethernet";
    eth.hardwareAddr = {0x02, 0xFC, 0x00, 0x00, 0x0A, 0xBC};
    eth.addresses = {v4net("192.168.1.5", {255, 255, 255, 0}),
                     v4net("10.0.0.15", {255, 255, 255, 0})};

    NetInterface second;
    second.name = "second";
    second.hardwareAddr = {9, 9, 9, 9, 9, 9};
    second.addresses = {v4net("10.0.0.1", {255, 255, 0, 0})};

    OutboundInterfaceInfo info =
        matchOutboundInterface(ip("10.0.0.15"), {down, v6only, eth, second});
    EXPECT_EQ(info.IP.toString(), "10.0.0.15");
    EXPECT_EQ(info.MaskBits, 24);
    EXPECT_EQ(info.HardwareAddr, "02:fc:00:00:0a:bc");

    OutboundInterfaceInfo none = matchOutboundInterface(ip("172.16.0.1"), {eth, second});
    EXPECT_EQ(none.IP.toString(), "172.16.0.1");
    EXPECT_EQ(none.MaskBits, 0);
    EXPECT_EQ(none.HardwareAddr, "");

    // A match on an interface without a hardware address (a tunnel).
    NetInterface tun;
    tun.name = "tun0";
    tun.addresses = {v4net("10.8.0.2", {255, 255, 255, 255})};
    OutboundInterfaceInfo t = matchOutboundInterface(ip("10.8.0.2"), {tun});
    EXPECT_EQ(t.MaskBits, 32);
    EXPECT_EQ(t.HardwareAddr, "");
}

TEST(OutboundInterface, MaskBitsOnlyForCanonicalMasks) {
    EXPECT_EQ(canonicalMaskBits(std::vector<std::uint8_t>{255, 255, 255, 0}), 24);
    EXPECT_EQ(canonicalMaskBits(std::vector<std::uint8_t>{255, 255, 254, 0}), 23);
    EXPECT_EQ(canonicalMaskBits(std::vector<std::uint8_t>{0, 0, 0, 0}), 0);
    EXPECT_EQ(canonicalMaskBits(std::vector<std::uint8_t>{255, 0, 255, 0}), 0);
    EXPECT_EQ(canonicalMaskBits(std::vector<std::uint8_t>{255, 255, 255, 1}), 0);

    NetInterface odd;
    odd.hardwareAddr = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    odd.addresses = {v4net("10.1.2.3", {255, 0, 255, 0})};
    OutboundInterfaceInfo info = matchOutboundInterface(ip("10.7.2.9"), {odd});
    EXPECT_EQ(info.MaskBits, 0);  // contained, but the mask is not canonical
    EXPECT_EQ(info.HardwareAddr, "aa:bb:cc:dd:ee:ff");
}

TEST(GatewayFromAdapters, FirstHolderDecides) {
    AdapterAddresses other{{ip("192.168.5.5")}, {ip("192.168.5.1")}};
    AdapterAddresses holder{{ip("fe80::1"), ip("10.0.0.15")}, {ip("fe80::ff"), ip("10.0.0.1")}};
    AdapterAddresses later{{ip("10.0.0.15")}, {ip("10.0.0.99")}};

    Result<IPAddress> gw = gatewayFromAdapters(ip("10.0.0.15"), {other, holder, later});
    ASSERT_TRUE(gw.ok());
    EXPECT_EQ(gw->toString(), "10.0.0.1");

    AdapterAddresses v6gw{{ip("10.0.0.15")}, {ip("fe80::1")}};
    Result<IPAddress> noGw = gatewayFromAdapters(ip("10.0.0.15"), {v6gw, later});
    ASSERT_FALSE(noGw.ok());
    EXPECT_EQ(noGw.error().text(), "adapter has no gateway");  // later adapters not examined

    Result<IPAddress> missing = gatewayFromAdapters(ip("172.16.0.1"), {other, holder});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "default gateway not found");
}

TEST(GatewayPaths, FallbackDecidesWhenTheFirstPathFails) {
    int fallbackCalls = 0;
    auto fallback = [&]() -> Result<IPAddress> {
        ++fallbackCalls;
        return ip("10.0.0.254");
    };
    Result<IPAddress> first = combineGatewayPaths(ip("10.0.0.1"), fallback);
    EXPECT_EQ(first->toString(), "10.0.0.1");
    EXPECT_EQ(fallbackCalls, 0);

    Result<IPAddress> second = combineGatewayPaths(adapterHasNoGateway(), fallback);
    EXPECT_EQ(second->toString(), "10.0.0.254");

    Result<IPAddress> err = combineGatewayPaths(
        adapterHasNoGateway(), []() -> Result<IPAddress> { return defaultGatewayNotFound(); });
    ASSERT_FALSE(err.ok());
    EXPECT_EQ(err.error().text(), "default gateway not found");  // first error dropped
}

TEST(Ipconfig, GatewayLabelsInNineLanguages) {
    const char* lines[] = {
        "Default Gateway . . . . . . . . . : 10.0.0.1",
        "Výchozí brána . . . . . . . . . . : 10.0.0.1",
        "Predvolená brána. . . . . . . . . : 10.0.0.1",
        "Standardgateway . . . . . . . . . : 10.0.0.1",
        "Brama domyślna. . . . . . . . . . : 10.0.0.1",
        "Alapértelmezett átjáró. . . . . . : 10.0.0.1",
        "Passerelle par défaut. . . . . . .: 10.0.0.1",
        "Puerta de enlace predeterminada . : 10.0.0.1",
        "Gateway predefinita . . . . . . . : 10.0.0.1",
        "DEFAULT GATEWAY: 10.0.0.1",
    };
    for (const char* line : lines) {
        EXPECT_TRUE(lineMatchesGateway(line)) << line;
    }
    EXPECT_FALSE(lineMatchesGateway("Subnet Mask . . . . . . . . . . . : 255.255.255.0"));
    EXPECT_FALSE(lineMatchesGateway("DHCP Server . . . . . . . . . . . : 10.0.0.1"));
    EXPECT_FALSE(lineMatchesGateway("Gateway . . . : 10.0.0.1"));
}

TEST(Ipconfig, CapturedOutputs) {
    struct Case {
        const char* fixture;
        const char* outbound;
        const char* gateway;  // nullptr: "default gateway not found"
    };
    const Case cases[] = {
        {"ipconfig_en.txt", "10.0.0.15", "10.0.0.1"},
        {"ipconfig_en.txt", "172.22.240.1", nullptr},  // empty gateway line
        {"ipconfig_cs.txt", "192.168.1.20", "192.168.1.1"},
        {"ipconfig_cs.txt", "10.1.2.3", nullptr},  // IPv6 on the gateway line only
        {"ipconfig_sk.txt", "10.9.8.7", "10.0.0.254"},
        {"ipconfig_de.txt", "192.168.178.44", "192.168.178.1"},
        {"ipconfig_pl.txt", "192.168.0.105", "192.168.0.1"},
        {"ipconfig_hu.txt", "192.168.10.7", "192.168.10.254"},
        {"ipconfig_fr.txt", "10.20.30.40", "10.20.30.254"},
        {"ipconfig_es.txt", "172.16.5.9", "172.16.0.1"},
        // The header's empty line clears the block and no line ending with ":" opens it
        // again, so the gateway is not taken.
        {"ipconfig_suffix_set.txt", "10.0.0.15", nullptr},
    };
    for (const Case& c : cases) {
        std::string out = test::readFixture(c.fixture);
        Result<IPAddress> gw = gatewayFromIpconfig(out, ip(c.outbound));
        if (c.gateway == nullptr) {
            ASSERT_FALSE(gw.ok()) << c.fixture << " " << c.outbound;
            EXPECT_EQ(gw.error().text(), "default gateway not found");
        } else {
            ASSERT_TRUE(gw.ok()) << c.fixture << " " << c.outbound << ": " << gw.error().text();
            EXPECT_EQ(gw->toString(), c.gateway) << c.fixture;
        }
    }
}

TEST(Ipconfig, BlockRules) {
    struct Case {
        const char* what;
        std::string output;
        const char* outbound;
        const char* gateway;
    };
    const std::vector<Case> cases = {
        {"outbound 10.0.0.1 also marks the block holding 10.0.0.15",
         "A:\n IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.254\n\n"
         "B:\n IPv4 . : 10.0.0.1\n Default Gateway . : 10.0.0.99\n",
         "10.0.0.1", "10.0.0.254"},
        {"an empty line between header and address clears the block",
         "Ethernet adapter X:\n\n IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.1\n", "10.0.0.15",
         nullptr},
        {"an empty line between address and gateway clears the block",
         "X:\n IPv4 . : 10.0.0.15\n\n Default Gateway . : 10.0.0.1\n", "10.0.0.15", nullptr},
        {"gateway before the address line is not taken",
         "X:\n Default Gateway . : 10.0.0.1\n IPv4 . : 10.0.0.15\n", "10.0.0.15", nullptr},
        {"a line holding IPv4 and ending with ':' is not a header",
         "X:\n IPv4 . : 10.0.0.15\n IPv4 extra:\n Default Gateway . : 10.0.0.1\n", "10.0.0.15",
         "10.0.0.1"},
        {"a new header resets the outbound flag",
         "X:\n IPv4 . : 10.0.0.15\nY:\n Default Gateway . : 10.0.0.1\n", "10.0.0.15", nullptr},
        {"an unparsable quad is passed over and the scan goes on",
         "X:\n IPv4 . : 10.0.0.15\n Default Gateway . : 999.0.0.1\n Default Gateway . : 10.0.0.1\n",
         "10.0.0.15", "10.0.0.1"},
        {"IPv6-only gateway line yields nothing, the scan goes on",
         "X:\n IPv4 . : 10.0.0.15\n Default Gateway . : fe80::1%3\n Default Gateway . : 10.0.0.9\n",
         "10.0.0.15", "10.0.0.9"},
        {"lines outside any block are ignored",
         "IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.1\n", "10.0.0.15", nullptr},
    };
    for (const Case& c : cases) {
        Result<IPAddress> gw = gatewayFromIpconfig(c.output, ip(c.outbound));
        if (c.gateway == nullptr) {
            EXPECT_FALSE(gw.ok()) << c.what;
        } else {
            ASSERT_TRUE(gw.ok()) << c.what;
            EXPECT_EQ(gw->toString(), c.gateway) << c.what;
        }
    }
}

TEST(Ipconfig, TooLongLineIsAReadError) {
    std::string out = "X:\n IPv4 . : 10.0.0.15\n" + std::string(kMaxLineLength, ' ') +
                      "\n Default Gateway . : 10.0.0.1\n";
    Result<IPAddress> gw = gatewayFromIpconfig(out, ip("10.0.0.15"));
    ASSERT_FALSE(gw.ok());
    EXPECT_TRUE(gw.error().has(kLineTooLong));

    // A gateway found before the long line is still returned.
    std::string early = "X:\n IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.1\n" +
                        std::string(kMaxLineLength, 'x');
    EXPECT_TRUE(gatewayFromIpconfig(early, ip("10.0.0.15")).ok());
}

TEST(ProcNetRoute, DefaultGatewayOfTheInterface) {
    std::vector<RouteEntry> routes = parseProcNetRoute(test::readFixture("proc_net_route.txt"));
    ASSERT_EQ(routes.size(), 6u);  // header skipped
    EXPECT_EQ(routes[0].iface, "wlp2s0");
    EXPECT_EQ(routes[0].gateway.toString(), "192.168.2.1");
    EXPECT_EQ(routes[3].destination.toString(), "10.0.0.0");
    EXPECT_EQ(routes[3].mask.toString(), "255.255.255.0");

    Result<IPAddress> eth = defaultGatewayOfInterface(routes, "enp3s0");
    ASSERT_TRUE(eth.ok());
    EXPECT_EQ(eth->toString(), "10.0.0.2");  // the lower metric of the two

    EXPECT_EQ(defaultGatewayOfInterface(routes, "wlp2s0")->toString(), "192.168.2.1");
    Result<IPAddress> tun = defaultGatewayOfInterface(routes, "tun0");  // no gateway flag
    ASSERT_FALSE(tun.ok());
    EXPECT_EQ(tun.error().text(), "adapter has no gateway");
    EXPECT_FALSE(defaultGatewayOfInterface(routes, "eth9").ok());

    EXPECT_TRUE(parseProcNetRoute("eth0\t0000\tzz\n\n").empty());
}

}  // namespace
}  // namespace kv::netdiag
