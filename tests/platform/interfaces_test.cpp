// The interface table: the one rule for which interface holds an address, the readers of
// what Linux reports, and the table of this machine (Linux) or of Wine's Windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/interfaces.h"
#include "platform/linux_tables.h"
#include "support/files.h"
#include "support/test_values.h"

namespace kv::platform {
namespace {

using test_values::ip;

NetworkInterface iface(std::string name, std::vector<const char*> addresses) {
    NetworkInterface n;
    n.name = std::move(name);
    for (const char* a : addresses) {
        n.addresses.push_back({ip(a), 24, AddressState::Preferred, AddressOrigin::Manual});
    }
    return n;
}

TEST(InterfaceHolding, TheFirstInterfaceWithTheAddressItself) {
    const std::vector<NetworkInterface> table = {
        iface("lo", {"127.0.0.1", "::1"}),
        iface("same-network", {"10.0.0.7"}),
        iface("holder", {"fe80::1", "10.0.0.15"}),
        iface("also", {"10.0.0.15"}),
    };
    const struct {
        const char* address;
        // The expected name, since names are unique in this table and tell which entry was found.
        const char* holder;  // nullptr: none
    } cases[] = {
        {"10.0.0.15", "holder"},         // not the first interface of the same network
        {"::ffff:10.0.0.15", "holder"},  // the mapped form is the same address
        {"fe80::1", "holder"},
        {"10.0.0.16", nullptr},  // in a network, held by nobody
        {"::1", "lo"},
    };
    for (const auto& c : cases) {
        const NetworkInterface* found = interfaceHolding(table, ip(c.address));
        if (c.holder == nullptr) {
            EXPECT_EQ(found, nullptr) << c.address;
        } else {
            // The pointer is dereferenced next, so a null has to end the test here instead of
            // crashing it.
            ASSERT_NE(found, nullptr) << c.address;
            EXPECT_EQ(found->name, c.holder) << c.address;
            ASSERT_NE(addressEntry(*found, ip(c.address)), nullptr);
            EXPECT_EQ(addressEntry(*found, ip(c.address))->ip, ip(c.address));
        }
    }
    // An empty address matches no entry, and an empty table holds nothing; both give null rather
    // than a first or default interface.
    EXPECT_EQ(interfaceHolding(table, IPAddress()), nullptr);
    EXPECT_EQ(interfaceHolding({}, ip("10.0.0.15")), nullptr);
}

TEST(PrefixLengthOfMask, OnlyOnesThenZeros) {
    const struct {
        std::vector<std::uint8_t> mask;
        int length;
    } cases[] = {
        {{255, 255, 255, 0}, 24},
        {{255, 255, 254, 0}, 23},
        {{0, 0, 0, 0}, 0},
        {{255, 255, 255, 255}, 32},
        {{255, 0, 255, 0}, -1},
        {{255, 255, 255, 1}, -1},
        {std::vector<std::uint8_t>(16, 255), 128},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefixLengthOfMask(c.mask), c.length);
    }
}

// Link type 1 appears with three different results, so the type alone does not decide: the first
// flag makes it Wi-Fi, the second a tunnel, and with neither it is Ethernet. Types that match no
// rule, -1 included, become kIfTypeOther.
TEST(LinuxTables, InterfaceTypeOfALink) {
    const struct {
        LinuxLinkFacts facts;
        std::uint32_t ifType;
    } cases[] = {
        {{true, false, 1}, kIfTypeWiFi},        {{false, false, 1}, kIfTypeEthernet},
        {{false, true, 65534}, kIfTypeTunnel},   // tun
        {{false, true, 1}, kIfTypeTunnel},       // tap
        {{false, false, 65534}, kIfTypeTunnel},  // WireGuard
        {{false, false, 776}, kIfTypeTunnel},    // sit
        {{false, false, 512}, kIfTypePPP},      {{false, false, 772}, kIfTypeSoftwareLoopback},
        {{false, false, 32}, kIfTypeOther},  // InfiniBand
        {{false, false, -1}, kIfTypeOther},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ifTypeOfLinuxLink(c.facts), c.ifType) << c.facts.type;
    }
    // IF_OPER_* numbering to RFC 2863: unknown, not present, down, lower layer down,
    // testing, dormant, up.
    const int rfc2863[] = {4, 6, 2, 7, 3, 5, 1};
    // The index is the kernel's state and the element the expected RFC value: state 2, down, stays
    // 2, state 3 becomes 7, and state 6, up, becomes 1.
    for (unsigned state = 0; state < 7; ++state) {
        EXPECT_EQ(operStatusOfLinuxLink(state), rfc2863[state]);
    }
    // A state beyond the known seven is reported as 4, the same as state 0, unknown.
    EXPECT_EQ(operStatusOfLinuxLink(99), 4);
}

// The same flags mean different things by family: 0x01 is a DHCP lease for IPv4 but a random
// address for IPv6. The rows pin down which fact wins when several apply.
TEST(LinuxTables, OriginOfAnAddress) {
    // IFA_F_*: temporary 0x01, permanent 0x80, manage-temporary 0x100, stable privacy
    // 0x800; IFA_PROTO: kernel loopback 1, router advertisement 2, link-local 3.
    const struct {
        const char* name;
        // The rows fill this in the order IPv6, link-local, flags, protocol, prefix length.
        LinuxAddressFacts facts;
        AddressOrigin origin;
    } cases[] = {
        {"IPv4 configured by hand", {false, false, 0x80, 0, 24}, AddressOrigin::Manual},
        {"IPv4 with a lifetime: a DHCP lease", {false, false, 0x00, 0, 24}, AddressOrigin::DHCP},
        {"IPv4 secondary lease (0x01 is not temporary)",
         {false, false, 0x01, 0, 24},
         AddressOrigin::DHCP},
        {"IPv4 loopback", {false, false, 0x80, 1, 8}, AddressOrigin::WellKnown},
        {"IPv6 configured by hand", {true, false, 0x80, 0, 64}, AddressOrigin::Manual},
        {"IPv6 from a router advertisement",
         {true, false, 0x100, 2, 64},
         AddressOrigin::LinkLayerAddress},
        {"IPv6 stable-privacy from a router advertisement",
         {true, false, 0x800, 2, 64},
         AddressOrigin::Random},
        {"IPv6 temporary", {true, false, 0x01, 2, 64}, AddressOrigin::Random},
        {"IPv6 kernel link-local", {true, true, 0x80, 3, 64}, AddressOrigin::LinkLayerAddress},
        {"IPv6 link-local, no protocol given",
         {true, true, 0x80, 0, 64},
         AddressOrigin::LinkLayerAddress},
        {"IPv6 DHCPv6 lease", {true, false, 0x00, 0, 128}, AddressOrigin::DHCP},
        {"IPv6 with a lifetime, no protocol given (older kernels' SLAAC)",
         {true, false, 0x00, 0, 64},
         AddressOrigin::LinkLayerAddress},
        {"IPv6 temporary, no protocol given", {true, false, 0x01, 0, 64}, AddressOrigin::Random},
        {"IPv6 /128 managing temporaries, no protocol",
         {true, false, 0x100, 0, 128},
         AddressOrigin::LinkLayerAddress},
    };
    // With no flags and no protocol, the prefix length decides for IPv6: /128 counts as a DHCP
    // lease, /64 as an address formed from an advertisement. Flag 0x100 overrides this, so a /128
    // that manages temporaries is not a lease.
    for (const auto& c : cases) {
        EXPECT_EQ(originOfLinuxAddress(c.facts), c.origin) << c.name;
    }
}

TEST(LinuxTables, DefaultGatewaysFromTheRoutingTables) {
    const std::vector<RouteEntry> routes = parseProcNetRoute(
        kv::testsupport::readFile(std::string(PLATFORM_FIXTURES) + "/proc_net_route.txt"));
    // Entries 0 and 3 are indexed below, so a wrong count must stop the test first.
    ASSERT_EQ(routes.size(), 6u);  // header skipped
    EXPECT_EQ(routes[0].iface, "wlp2s0");
    EXPECT_EQ(routes[0].gateway.toString(), "192.168.2.1");
    EXPECT_EQ(routes[3].destination.toString(), "10.0.0.0");
    EXPECT_EQ(routes[3].prefixLength, 24);

    EXPECT_EQ(defaultGatewaysOf(routes, "enp3s0"),
              (std::vector<IPAddress>{ip("10.0.0.2"), ip("10.0.0.1")}));  // lower metric first
    EXPECT_EQ(defaultGatewaysOf(routes, "wlp2s0"), std::vector<IPAddress>{ip("192.168.2.1")});
    EXPECT_TRUE(defaultGatewaysOf(routes, "tun0").empty());  // no gateway flag
    EXPECT_TRUE(defaultGatewaysOf(routes, "eth9").empty());
    // A line with too few fields and a blank line are both dropped; they produce no entry and no
    // error.
    EXPECT_TRUE(parseProcNetRoute("eth0\t0000\tzz\n\n").empty());

    // Columns are destination, its prefix length, source, its prefix length, next hop, metric, two
    // counters, flags and interface. All numbers are hexadecimal, and addresses are in reading
    // order, unlike the IPv4 table.
    const std::string ipv6 =
        "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 00000100 00000002 00000000 00000003     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
        "0000 00 zz\n";
    const std::vector<RouteEntry> routes6 = parseProcNetIpv6Route(ipv6);
    // Five lines go in and four come out: the short last one is dropped, while the unreachable
    // route still counts as an entry.
    ASSERT_EQ(routes6.size(), 4u);
    // The text says 40, which is hexadecimal for 64.
    EXPECT_EQ(routes6[0].prefixLength, 64);
    EXPECT_EQ(routes6[1].metric, 0x400);
    // Metric 0x100 (256) sorts before 0x400 (1024), so fd00::1 comes first although its line is
    // second. The fd00::/64 route is left out, as its prefix length is not 0.
    EXPECT_EQ(defaultGatewaysOf(routes6, "eth0"),
              (std::vector<IPAddress>{ip("fd00::1"), ip("fe80::1")}));
    EXPECT_TRUE(defaultGatewaysOf(routes6, "lo").empty());  // unreachable route: no gateway
}

TEST(InterfaceTable, TheSystemsTable) {
    Result<std::vector<NetworkInterface>> table = listNetworkInterfaces();
    ASSERT_TRUE(table.ok()) << table.error().text();
    // Every system has its loopback interface, holding the loopback address.
    const NetworkInterface* lo = interfaceHolding(*table, ip("127.0.0.1"));
    // The checks below dereference the pointer, so a table without the address ends the test here.
    ASSERT_NE(lo, nullptr);
    EXPECT_TRUE(lo->loopback);
    EXPECT_EQ(lo->ifType, kIfTypeSoftwareLoopback);
    for (const NetworkInterface& n : *table) {
        EXPECT_FALSE(n.name.empty());
        for (const InterfaceAddress& a : n.addresses) {
            EXPECT_FALSE(a.ip.empty()) << n.name;
            EXPECT_GE(a.prefixLength, 0) << n.name;
            // The upper bound depends on the family: 32 bits for IPv4, 128 for IPv6.
            EXPECT_LE(a.prefixLength, a.ip.is4() ? 32 : 128) << n.name;
        }
        for (const IPAddress& gw : n.gateways) {
            // An interface without a gateway must have an empty list, not a list with an empty
            // address in it.
            EXPECT_FALSE(gw.empty()) << n.name;
        }
    }
    // The outbound address, when there is a route, is held by an interface that is up.
    if (Result<IPAddress> outbound = outboundAddress(); outbound.ok()) {
        // Reached only when an outbound address was found, so a machine without a route still
        // passes.
        const NetworkInterface* holder = interfaceHolding(*table, *outbound);
        ASSERT_NE(holder, nullptr) << outbound->toString();
        EXPECT_TRUE(holder->up) << holder->name;
    }
}

}  // namespace
}  // namespace kv::platform
