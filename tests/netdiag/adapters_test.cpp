// The adapter inventory's tables and its records built from hand-made interface tables.

#include "netdiag/adapters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netdiag/adapter_record.h"
#include "support/test_values.h"

namespace kv::netdiag {
namespace {

using platform::AddressOrigin;
using platform::AddressState;
using platform::InterfaceAddress;
using platform::NetworkInterface;

using test_values::ip;

// The defaults describe a usable address entered by hand, so a case names only the state or origin
// it is about.
InterfaceAddress addr(std::string_view text, int prefix,
                      AddressState state = AddressState::Preferred,
                      AddressOrigin origin = AddressOrigin::Manual) {
    return {ip(text), prefix, state, origin};
}

// Status 1 reads as "Up" and the six bytes print as "00-1A-2B-3C-4D-5E", which the tests below
// rely on.
NetworkInterface ethernet(std::string name) {
    NetworkInterface n;
    n.name = std::move(name);
    n.ifType = platform::kIfTypeEthernet;
    n.operStatus = 1;
    n.hardwareAddress = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    return n;
}

// Carries both the loopback type and the loopback flag. Its addresses are usable, so its absence
// from a result cannot come from an empty address list.
NetworkInterface loopback() {
    NetworkInterface n;
    n.name = "Loopback Pseudo-Interface 1";
    n.ifType = platform::kIfTypeSoftwareLoopback;
    n.loopback = true;
    n.addresses = {addr("127.0.0.1", 8), addr("::1", 128)};
    return n;
}

TEST(AdapterTables, FormatMAC) {
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* want;
    } cases[] = {
        {{}, ""},
        {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, "00-1A-2B-3C-4D-5E"},
        {{0xff}, "FF"},
        {{0x0a, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, "0A-B0-00-00-00-00-00-01"},
    };
    // Each byte takes two upper-case digits, so 0x0a prints as "0A". The separator stands only
    // between bytes: one byte has none, and no bytes give empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(formatMAC(c.bytes), c.want);
    }
}

TEST(AdapterTables, OperationalStatus) {
    const struct {
        int status;
        const char* want;
    } cases[] = {
        {1, "Up"},      {2, "Down"},        {3, "Testing"},          {4, "Unknown"},
        {5, "Dormant"}, {6, "Not Present"}, {7, "Lower Layer Down"}, {0, "Unknown"},
        {8, "Unknown"}, {-1, "Unknown"},
    };
    // The numbers 1 to 7 have their own entries, with 4 itself meaning "Unknown". Values on either
    // side of that range give the same word.
    for (const auto& c : cases) {
        EXPECT_EQ(operStatusToString(c.status), c.want) << c.status;
    }
}

TEST(AdapterTables, InterfaceType) {
    const struct {
        std::uint32_t type;
        const char* want;
    } cases[] = {
        {6, "Ethernet"},
        {23, "PPP"},
        {71, "WiFi"},
        {131, "Tunnel"},
        {243, "Other (243)"},
        {1, "Other (1)"},
        {24, "Other (24)"},  // never shown: loopback adapters are not listed
        {4294967295u, "Other (4294967295)"},
    };
    // A type without a name keeps its number in the text, so it can still be looked up. The
    // largest value checks that the number is printed as unsigned and not as -1.
    for (const auto& c : cases) {
        EXPECT_EQ(ifTypeToString(c.type), c.want) << c.type;
    }
}

TEST(AdapterTables, SuffixOrigin) {
    const struct {
        int origin;
        const char* want;
    } cases[] = {
        {0, "Other"},  {1, "Manual"}, {2, "WellKnown"},
        {3, "DHCP"},   {4, "Other"},  // link-layer address
        {5, "Other"},                 // random
        {16, "Other"},                // unchanged
    };
    // Only 1, 2 and 3 have names of their own; the remaining origins, known or not, are merged
    // into "Other".
    for (const auto& c : cases) {
        EXPECT_EQ(suffixOriginToString(c.origin), c.want) << c.origin;
    }
}

TEST(AdapterTables, SubnetMask) {
    const struct {
        int prefix;
        const char* want;
    } cases[] = {
        {-1, ""},
        {0, ""},
        {1, "128.0.0.0"},
        {8, "255.0.0.0"},
        {20, "255.255.240.0"},
        {24, "255.255.255.0"},
        {31, "255.255.255.254"},
        {32, "255.255.255.255"},
        {33, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(subnetMaskText(c.prefix), c.want) << c.prefix;
    }
}

TEST(AdapterDetails, OnlyTheLoopbackGivesAnEmptyList) {
    EXPECT_TRUE(adapterDetails({loopback()}).empty());
    // No interfaces at all is valid input and gives an empty list too.
    EXPECT_TRUE(adapterDetails({}).empty());
}

TEST(AdapterDetails, IdentityStateAndLink) {
    NetworkInterface n = ethernet("Ethernet");
    n.description = "Intel(R) Ethernet Connection";
    n.mtu = 1500;
    n.transmitSpeedBps = 1000000000;
    // Differs from the transmit speed so that swapping the two fields would fail the test.
    n.receiveSpeedBps = 100000000;
    n.dnsSuffix = "corp.example";
    // Has neither a hardware address nor any IP address, yet must still be listed, with those
    // fields empty.
    NetworkInterface tunnel;
    tunnel.name = "wg0";
    tunnel.ifType = platform::kIfTypeTunnel;
    tunnel.operStatus = 4;
    NetworkInterface wide = ethernet("long");
    wide.hardwareAddress = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // at most eight bytes are shown

    // The loopback stands first on purpose: it is left out without a gap, so got[0] describes the
    // second interface and the others follow in their given order.
    const std::vector<AdapterDetail> got = adapterDetails({loopback(), n, tunnel, wide});
    // A fatal check, because the lines below index up to got[2].
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].FriendlyName, "Ethernet");
    EXPECT_EQ(got[0].Description, "Intel(R) Ethernet Connection");
    EXPECT_EQ(got[0].MACAddress, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(got[0].Status, "Up");
    EXPECT_EQ(got[0].InterfaceType, "Ethernet");
    EXPECT_EQ(got[0].MTU, 1500u);
    EXPECT_EQ(got[0].TransmitSpeedBps, 1000000000u);
    EXPECT_EQ(got[0].ReceiveSpeedBps, 100000000u);
    EXPECT_EQ(got[0].DNSSuffix, "corp.example");
    EXPECT_EQ(got[1].FriendlyName, "wg0");
    EXPECT_EQ(got[1].MACAddress, "");
    EXPECT_EQ(got[1].Status, "Unknown");
    EXPECT_EQ(got[1].InterfaceType, "Tunnel");
    EXPECT_TRUE(got[1].Addresses.empty());
    EXPECT_EQ(got[2].MACAddress, "01-02-03-04-05-06-07-08");
}

TEST(AdapterDetails, UsableAddressesWithMasksAndOrigins) {
    NetworkInterface n = ethernet("Ethernet");
    // Of the twelve entries eight remain. Tentative, duplicate and invalid addresses are dropped,
    // and so is the unset one; a deprecated address still counts as usable.
    n.addresses = {
        addr("192.168.1.10", 24, AddressState::Preferred, AddressOrigin::DHCP),
        addr("10.1.0.5", 20, AddressState::Preferred, AddressOrigin::Manual),
        addr("10.2.0.1", 32),
        addr("10.3.0.1", 0),
        addr("::ffff:172.16.0.9", 16),  // an IPv4-mapped address counts as IPv4
        addr("fe80::1", 64, AddressState::Preferred, AddressOrigin::LinkLayerAddress),
        addr("2001:db8::a", 64, AddressState::Deprecated, AddressOrigin::Random),
        addr("2001:db8::b", 64, AddressState::Tentative),
        addr("2001:db8::c", 64, AddressState::Duplicate),
        addr("10.9.9.9", 24, AddressState::Invalid),
        {IPAddress(), 24, AddressState::Preferred, AddressOrigin::Manual},  // no address
        addr("fd00::1", 128, AddressState::Preferred, AddressOrigin::WellKnown),
    };
    const std::vector<AdapterDetail> got = adapterDetails({n});
    ASSERT_EQ(got.size(), 1u);
    // The rows follow the order of the input. The mapped address loses its "::ffff:" part and,
    // with prefix 16, gets the IPv4 mask 255.255.0.0. IPv6 rows have no mask, and the /0 address
    // stays listed although its mask is empty.
    const struct {
        const char* ip;
        int prefix;
        const char* mask;
        bool v6;
        const char* origin;
    } want[] = {
        {"192.168.1.10", 24, "255.255.255.0", false, "DHCP"},
        {"10.1.0.5", 20, "255.255.240.0", false, "Manual"},
        {"10.2.0.1", 32, "255.255.255.255", false, "Manual"},
        {"10.3.0.1", 0, "", false, "Manual"},
        {"172.16.0.9", 16, "255.255.0.0", false, "Manual"},
        {"fe80::1", 64, "", true, "Other"},
        {"2001:db8::a", 64, "", true, "Other"},
        {"fd00::1", 128, "", true, "WellKnown"},
    };
    // Must come before the loop, which indexes the addresses by the length of the expected table.
    ASSERT_EQ(got[0].Addresses.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const AddressDetail& a = got[0].Addresses[i];
        SCOPED_TRACE(want[i].ip);
        EXPECT_EQ(a.IP, want[i].ip);
        EXPECT_EQ(a.PrefixLen, want[i].prefix);
        EXPECT_EQ(a.SubnetMask, want[i].mask);
        EXPECT_EQ(a.IsIPv6, want[i].v6);
        EXPECT_EQ(a.Origin, want[i].origin);
    }
}

TEST(AdapterDetails, ServerListsInOrderAndTheDHCPServerOnlyWhenReal) {
    const struct {
        const char* name;
        bool enabled;
        IPAddress server;
        const char* want;
    } cases[] = {
        {"enabled with a server", true, ip("192.168.1.1"), "192.168.1.1"},
        {"enabled, unspecified IPv4", true, ip("0.0.0.0"), ""},
        {"enabled, unspecified IPv6", true, ip("::"), ""},
        {"enabled, none", true, IPAddress(), ""},
        {"disabled with a server", false, ip("192.168.1.1"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkInterface n = ethernet("Wi-Fi");
        n.dhcpEnabled = c.enabled;
        n.dhcpServer = c.server;
        // The same address as the DHCP server in some cases; as a gateway it must be listed even
        // when the server field stays empty.
        n.gateways = {ip("192.168.1.1"), ip("fe80::1")};
        // IPv4 and IPv6 alternate here, so sorting or grouping by family would change the order
        // and fail the comparison.
        n.dnsServers = {ip("10.0.0.53"), ip("2001:4860:4860::8888"), ip("10.0.0.54")};
        n.winsServers = {ip("10.0.0.2")};
        const std::vector<AdapterDetail> got = adapterDetails({n});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].DHCPEnabled, c.enabled);
        EXPECT_EQ(got[0].DHCPServer, c.want);
        EXPECT_EQ(got[0].Gateways, (std::vector<std::string>{"192.168.1.1", "fe80::1"}));
        EXPECT_EQ(got[0].DNSServers,
                  (std::vector<std::string>{"10.0.0.53", "2001:4860:4860::8888", "10.0.0.54"}));
        EXPECT_EQ(got[0].WINSServers, (std::vector<std::string>{"10.0.0.2"}));
    }
}

TEST(AdapterRecord, InventoryFieldsCarryTheWholeRecord) {
    AdapterDetail a;
    a.FriendlyName = "Ethernet";
    a.Status = "Up";
    a.InterfaceType = "Ethernet";
    a.MACAddress = "00-1A-2B-3C-4D-5E";
    a.MTU = 1500;
    a.DHCPEnabled = true;
    a.DHCPServer = "10.0.0.1";
    // The values are given by position: address, prefix length, mask, IPv6 flag and origin.
    a.Addresses = {{"10.0.0.7", 24, "255.255.255.0", false, "DHCP"}};
    a.Gateways = {"10.0.0.1"};
    a.DNSServers = {"10.0.0.53"};
    const nlohmann::json fields = adapterInventoryFields({a});
    EXPECT_EQ(fields["count"], 1);
    // A const JSON value cannot gain a key through square brackets, so each key read below has to
    // exist already.
    const nlohmann::json& entry = fields["adapters"][0];
    // The log entry's fields, then the rest of the record.
    for (const char* key : {"friendly_name", "description", "status", "interface_type", "mac"}) {
        // Compared with the output of adapterRecordFields and not with literals, so the two
        // builders must agree on these keys. The description was left unset and is compared as
        // well.
        EXPECT_EQ(entry[key], adapterRecordFields({a})["adapters"][0][key]) << key;
    }
    EXPECT_EQ(entry["mtu"], 1500);
    EXPECT_EQ(entry["dhcp_enabled"], true);
    EXPECT_EQ(entry["dhcp_server"], "10.0.0.1");
    // JSON objects compare by content, so neither the order of the keys nor the line break in the
    // literal matters.
    EXPECT_EQ(entry["addresses"], nlohmann::json::parse(R"([{"ip":"10.0.0.7","prefix_len":24,
        "subnet_mask":"255.255.255.0","is_ipv6":false,"origin":"DHCP"}])"));
    EXPECT_EQ(entry["gateways"], nlohmann::json::parse(R"(["10.0.0.1"])"));
    EXPECT_EQ(entry["dns_servers"], nlohmann::json::parse(R"(["10.0.0.53"])"));
    // A list that was never filled appears as an empty array and not as null.
    EXPECT_EQ(entry["wins_servers"], nlohmann::json::array());
}

}  // namespace
}  // namespace kv::netdiag
