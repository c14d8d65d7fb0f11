/*
 * Checks how the panel reads, words and logs the machine's outbound interface and connection type.
 * A snapshot holds the connection beside a result that is either the outbound interface or an
 * error, and the text and the log record both have to cope with either outcome. Snapshots are made
 * by hand for the formatting cases and read from a fake network in the last test.
 */
#include "diagnostics_panel/network_section.h"

#include <gtest/gtest.h>

#include "fake_network.h"

namespace kv::diagnostics_panel {
namespace {

using kv::IPAddress;
using kv::netdiag::ConnectionInfo;
using kv::netdiag::ConnectionType;
using kv::netdiag::OutboundInterfaceInfo;

// The parse result is dereferenced unchecked, so `ip` must be a valid address literal.
OutboundInterfaceInfo outbound(const char* ip, int bits, const char* mac) {
    return {*IPAddress::parse(ip), bits, mac};
}

// A prefix length of 0 means unknown and drops the "/n" part, while 1 is already shown. The
// hardware address follows in parentheses after two spaces, or is left out when empty. For a
// failure only the word before the parentheses is translated; the error text stays as it is.
TEST(NetworkSectionTest, OutboundTextWithPrefixHardwareAddressOrError) {
    const struct {
        Result<OutboundInterfaceInfo> info;
        const char* en;
        const char* cs;
    } cases[] = {
        {outbound("192.168.1.20", 24, "3c:52:82:0a:0b:0c"), "192.168.1.20/24  (3c:52:82:0a:0b:0c)",
         "192.168.1.20/24  (3c:52:82:0a:0b:0c)"},
        {outbound("192.168.1.20", 0, ""), "192.168.1.20", "192.168.1.20"},
        {outbound("10.1.2.3", 1, ""), "10.1.2.3/1", "10.1.2.3/1"},
        {outbound("10.1.2.3", 0, "aa:bb:cc:dd:ee:ff"), "10.1.2.3  (aa:bb:cc:dd:ee:ff)",
         "10.1.2.3  (aa:bb:cc:dd:ee:ff)"},
        {kv::Error("dial udp 8.8.8.8:80: connect: network is unreachable"),
         "error (dial udp 8.8.8.8:80: connect: network is unreachable)",
         "chyba (dial udp 8.8.8.8:80: connect: network is unreachable)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outboundText(c.info, "en"), c.en);
        EXPECT_EQ(outboundText(c.info, "cs"), c.cs);
    }
}

TEST(NetworkSectionTest, NetworkInfoRecord) {
    const ConnectionInfo wifi{ConnectionType::WiFi, "Wi-Fi", "Office", "866.7", "", ""};
    const NetworkSnapshot good{outbound("192.168.1.20", 24, "3c:52:82:0a:0b:0c"), wifi};
    const kv::logging::Fields wantGood = {
        {"connection_type", "WiFi"},
        {"interface", "Wi-Fi"},
        {"ssid", "Office"},
        {"link_speed", "866.7"},
        {"outbound_ip", "192.168.1.20"},
        {"outbound_cidr", "192.168.1.20/24"},
        {"outbound_mac", "3c:52:82:0a:0b:0c"},
    };
    EXPECT_EQ(networkInfoFields(good), wantGood);

    const NetworkSnapshot noPrefix{outbound("192.168.1.20", 0, ""), wifi};
    // Without a prefix length the CIDR field is empty rather than a bare address, though the
    // address has its own field.
    EXPECT_EQ(networkInfoFields(noPrefix).at("outbound_cidr"), kv::logging::Value(""));
    EXPECT_FALSE(networkInfoFields(noPrefix).contains("outbound_error"));

    // On failure the outbound fields stay present but empty, and the error field is added; on
    // success that field is absent.
    const NetworkSnapshot noRoute{kv::Error("connect: network is unreachable"), ConnectionInfo{}};
    const kv::logging::Fields wantNoRoute = {
        {"connection_type", "Unknown"},
        {"interface", ""},
        {"ssid", ""},
        {"link_speed", ""},
        {"outbound_ip", ""},
        {"outbound_cidr", ""},
        {"outbound_mac", ""},
        {"outbound_error", "connect: network is unreachable"},
    };
    EXPECT_EQ(networkInfoFields(noRoute), wantNoRoute);
}

TEST(NetworkSectionTest, ReadNetworkAsksBothFacts) {
    kv::services::testing::FakeNetwork fake;
    const NetworkSnapshot snapshot = readNetwork(fake);
    ASSERT_TRUE(snapshot.outbound.ok());
    EXPECT_EQ(snapshot.outbound->IP.toString(), "10.20.0.2");
    EXPECT_EQ(snapshot.connection.Interface, "eth0");
    // One call of each kind is enough to fill a snapshot.
    EXPECT_EQ(fake.calls("GetOutboundInterfaceInfo"), 1);
    EXPECT_EQ(fake.calls("DetectConnectionType"), 1);
}

}  // namespace
}  // namespace kv::diagnostics_panel
