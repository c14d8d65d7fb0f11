/*
 * Checks how an adapter's details become a card, by comparing the built card, flattened to text
 * lines, with the complete expected list. Two local adapters serve as the starting points: a full
 * wired one shows the order of all blocks, and a nearly empty tunnel shows which rows a single
 * change adds or leaves out. In the lines, "--" stands for a separator and "## " for a heading.
 * Since whole lists are compared, an extra, missing or moved row fails a test.
 */
#include "hwconfig/adapter_card.h"

#include <gtest/gtest.h>

#include "card_text.h"
#include "support/sample_inventory.h"

namespace kv::hwconfig {
namespace {

using netdiag::AdapterDetail;
using netdiag::AddressDetail;
using testing::cardLines;
using Lines = std::vector<std::string>;

TEST(FormatAdapterSpeedTest, OneTextWhenBothAgreeElseTheKnownDirections) {
    // A speed of 0 counts as unknown and leaves its direction out; two zeros give an empty text.
    // An exact 1000000000 prints as "1 Gbps", while 1000000001 is rounded and keeps its decimal as
    // "1.0 Gbps".
    const struct {
        std::uint64_t tx, rx;
        const char* want;
    } cases[] = {
        {1000000000, 1000000000, "1 Gbps"},
        {866700000, 1200000000, "TX: 866.7 Mbps, RX: 1.2 Gbps"},
        {0, 100000000, "RX: 100 Mbps"},
        {54000000, 0, "TX: 54 Mbps"},
        {0, 0, ""},
        // Different speeds that print alike count as one.
        {1000000001, 1000000002, "1.0 Gbps"},
    };
    for (const auto& c : cases) {
        AdapterDetail a;
        a.TransmitSpeedBps = c.tx;
        a.ReceiveSpeedBps = c.rx;
        EXPECT_EQ(formatAdapterSpeed(a), c.want) << c.tx << "/" << c.rx;
    }
}

// A tunnel that is up, without addresses: the rows every adapter card has.
AdapterDetail tunnel() {
    // The MAC address, speeds and DHCP fields keep their defaults, which gives no MAC or speed row
    // and "DHCP Enabled: = No". The expected lists of `ConditionalRows` build on these values, so
    // a change here affects each of them.
    AdapterDetail a;
    a.FriendlyName = "tun0";
    a.Status = "Up";
    a.InterfaceType = "Tunnel";
    a.MTU = 1400;
    return a;
}

// The sample wired adapter with every kind of address, gateway and server filled in.
AdapterDetail ethernet() {
    // Status, MAC address, speed, MTU and the DHCP switch come from the shared sample, so changing
    // that sample also changes the card expected below.
    AdapterDetail a = testsupport::sampleWiredAdapter();
    a.DHCPServer = "192.168.1.1";
    // IPv6 and IPv4 entries alternate on purpose: the card has to sort them into two blocks while
    // keeping the order within each family. The last entry has neither prefix nor mask.
    a.Addresses = {
        {"fe80::1", 64, "", true, "Other"},
        {"192.168.1.23", 24, "255.255.255.0", false, "DHCP"},
        {"2001:db8::23", 128, "", true, "DHCP"},
        {"10.0.0.5", 0, "", false, "Manual"},
    };
    a.Gateways = {"192.168.1.1", "fe80::a"};
    a.DNSServers = {"192.168.1.1", "8.8.8.8"};
    a.DNSSuffix = "corp.example";
    a.WINSServers = {"192.168.1.2"};
    return a;
}

TEST(AdapterCardTest, EveryBlockInOrder) {
    const CardContent card = buildAdapterCard(ethernet(), "en");
    EXPECT_EQ(card.title, "Ethernet (Intel(R) Ethernet Connection (16) I219-LM)");
    EXPECT_EQ(cardLines(card), (Lines{
                                   "Status: = Up",
                                   "Type: = Ethernet",
                                   "MAC Address: = `00-1A-2B-3C-4D-5E`",
                                   "Speed: = 1 Gbps",
                                   "MTU: = 1500",
                                   "DHCP Enabled: = Yes",
                                   "DHCP Server: = `192.168.1.1`",
                                   "--",
                                   "## IPv4 Addresses",
                                   "Address: = `192.168.1.23`",
                                   "Subnet Mask: = `255.255.255.0`",
                                   "Origin: = DHCP",
                                   "Address: = `10.0.0.5`",
                                   "Origin: = Manual",
                                   "--",
                                   "## IPv6 Addresses",
                                   "Address: = `fe80::1/64`",
                                   "Origin: = Other",
                                   "Address: = `2001:db8::23/128`",
                                   "Origin: = DHCP",
                                   "--",
                                   "Default Gateways: = `192.168.1.1, fe80::a`",
                                   "DNS Servers: = `192.168.1.1, 8.8.8.8`",
                                   "DNS Suffix: = `corp.example`",
                                   "WINS Servers: = `192.168.1.2`",
                               }));
}

TEST(AdapterCardTest, DisconnectedAdapterShowsOnlyItsIdentityRows) {
    AdapterDetail a = testsupport::sampleWirelessAdapter();
    a.Description.clear();
    const CardContent card = buildAdapterCard(a, "en");
    EXPECT_EQ(card.title, "Wi-Fi");  // no description: the name alone
    // With no address or gateway rows to follow, the card ends without a separator.
    EXPECT_EQ(cardLines(card),
              (Lines{"Status: = Down", "Type: = WiFi", "MAC Address: = `AC-DE-48-00-11-22`",
                     "MTU: = 1500", "DHCP Enabled: = No"}));
}

// The DHCP server row needs both DHCP switched on and a known server: the first case has only the
// server, the second only the switch, and neither shows the row.
TEST(AdapterCardTest, ConditionalRows) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each one works
        // only on the adapter passed to it.
        void (*change)(AdapterDetail&);
        Lines want;
    } cases[] = {
        {"DHCP off with a server reported",
         [](AdapterDetail& a) { a.DHCPEnabled = false, a.DHCPServer = "10.0.0.1"; },
         {"Status: = Up", "Type: = Tunnel", "MTU: = 1400", "DHCP Enabled: = No"}},
        {"DHCP on, no server known",
         [](AdapterDetail& a) { a.DHCPEnabled = true; },
         {"Status: = Up", "Type: = Tunnel", "MTU: = 1400", "DHCP Enabled: = Yes"}},
        {"only a receive speed",
         [](AdapterDetail& a) { a.ReceiveSpeedBps = 100000000; },
         {"Status: = Up", "Type: = Tunnel", "Speed: = RX: 100 Mbps", "MTU: = 1400",
          "DHCP Enabled: = No"}},
        {"IPv4 with prefix 0",
         [](AdapterDetail& a) {
             // No mask row is expected here, and the address is shown without "/0".
             a.Addresses = {{"10.1.2.3", 0, "", false, "Manual"}};
         },
         {"Status: = Up", "Type: = Tunnel", "MTU: = 1400", "DHCP Enabled: = No", "--",
          "## IPv4 Addresses", "Address: = `10.1.2.3`", "Origin: = Manual"}},
        {"DNS servers without a gateway follow the addresses without a separator",
         [](AdapterDetail& a) {
             // In the full card a separator stands before the gateways. Here there are none, so
             // the DNS row directly follows the last origin row.
             a.Addresses = {{"fe80::1", 64, "", true, "WellKnown"}};
             a.DNSServers = {"fd00::53"};
         },
         {"Status: = Up", "Type: = Tunnel", "MTU: = 1400", "DHCP Enabled: = No", "--",
          "## IPv6 Addresses", "Address: = `fe80::1/64`", "Origin: = WellKnown",
          "DNS Servers: = `fd00::53`"}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh tunnel, so changes do not add up from one case to the
        // next.
        AdapterDetail a = tunnel();
        c.change(a);
        EXPECT_EQ(cardLines(buildAdapterCard(a, "en")), c.want) << c.name;
    }
}

TEST(AdapterCardTest, CzechLabels) {
    // The indexes are positions in the list of `EveryBlockInOrder`, for example 10 for the first
    // subnet mask and 21 for the gateways; a row added to the card shifts those after it. The
    // yes/no value is translated, but the status "Up" is shown as the adapter reports it.
    const Lines lines = cardLines(buildAdapterCard(ethernet(), "cs"));
    EXPECT_EQ(lines[0], "Stav: = Up");
    EXPECT_EQ(lines[5], "DHCP povoleno: = Ano");
    EXPECT_EQ(lines[8], "## IPv4 adresy");
    EXPECT_EQ(lines[10], "Maska podsítě: = `255.255.255.0`");
    EXPECT_EQ(lines[21], "Výchozí brány: = `192.168.1.1, fe80::a`");
}

}  // namespace
}  // namespace kv::hwconfig
