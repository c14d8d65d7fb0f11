/*
 * Checks the rules that find the outbound interface's details and its default gateway. The
 * interface tables are built by hand and the ipconfig texts are captured or written out, so the
 * machine's own network plays no part. The gateway is tested as a look-up in the interface table,
 * as a scan of ipconfig text, and as the choice between a first path and a fallback. The scan
 * depends on line order, so many of its cases differ just in where a header, an empty line or an
 * address stands.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text.h"
#include "fixture.h"
#include "netdiag/gateway_rules.h"
#include "netdiag/line_scan.h"
#include "netdiag/outbound_interface.h"
#include "platform/network_interface.h"
#include "support/test_values.h"

namespace kv::netdiag {
namespace {

using platform::InterfaceAddress;
using platform::NetworkInterface;

using test_values::ip;

// The prefix length is stored as given, which lets a case pass -1 for a mask that has no prefix
// length.
InterfaceAddress address(const char* text, int prefixLength) {
    InterfaceAddress a;
    a.ip = ip(text);
    a.prefixLength = prefixLength;
    return a;
}

// Hardware address and gateways may be left out; they are then empty, as for a tunnel.
NetworkInterface iface(std::string name, std::vector<InterfaceAddress> addresses,
                       std::vector<std::uint8_t> hardware = {},
                       std::vector<IPAddress> gateways = {}) {
    NetworkInterface n;
    n.name = std::move(name);
    n.addresses = std::move(addresses);
    n.hardwareAddress = std::move(hardware);
    n.gateways = std::move(gateways);
    return n;
}

TEST(OutboundInterface, TheInterfaceHoldingTheAddressDecides) {
    // Two interfaces on one network: the one holding the address is the one, not the
    // first whose network contains it.
    const NetworkInterface v6only = iface("v6", {address("fd00::2", 64)}, {1, 2, 3, 4, 5, 6});
    const NetworkInterface sameNet =
        iface("Ethernet 2", {address("10.0.0.7", 24)}, {9, 9, 9, 9, 9, 9});
    // The address looked for is the second one here, so looking at the first address of each
    // interface would not find it.
    const NetworkInterface eth =
        iface("Ethernet", {address("192.168.1.5", 24), address("10.0.0.15", 24)},
              {0x02, 0xFC, 0x00, 0x00, 0x0A, 0xBC});

    const struct {
        const char* what;
        std::vector<NetworkInterface> table;
        const char* outbound;
        int maskBits;
        const char* hardware;
    } cases[] = {
        {"holder after an interface of the same network",
         {v6only, sameNet, eth},
         "10.0.0.15",
         24,
         "02:fc:00:00:0a:bc"},
        {"an address no interface holds", {sameNet, eth}, "172.16.0.1", 0, ""},
        {"a tunnel without hardware address",
         {iface("tun0", {address("10.8.0.2", 32)})},
         "10.8.0.2",
         32,
         ""},
        {"a mask that is not ones then zeros",
         {iface("odd", {address("10.1.2.3", -1)}, {0xAA})},
         "10.1.2.3",
         0,
         "aa"},
        {"an IPv6 outbound address is not looked up", {v6only}, "fd00::2", 0, ""},
        {"an empty table", {}, "10.0.0.15", 0, ""},
    };
    for (const auto& c : cases) {
        // The outbound address is returned even when no interface holds it; the mask bits are then
        // 0 and the hardware address is empty.
        OutboundInterfaceInfo info = outboundInterfaceInfo(ip(c.outbound), c.table);
        EXPECT_EQ(info.IP, ip(c.outbound)) << c.what;
        EXPECT_EQ(info.MaskBits, c.maskBits) << c.what;
        EXPECT_EQ(info.HardwareAddr, c.hardware) << c.what;
    }
}

TEST(GatewayOfHolder, FirstHolderDecides) {
    // Stands first in the table and has a gateway, but does not hold the address, so its gateway
    // must not be returned.
    const NetworkInterface other =
        iface("other", {address("192.168.5.5", 24)}, {}, {ip("192.168.5.1")});
    // Both the address and the IPv4 gateway come second, behind IPv6 ones, so the look-up has to
    // pass over the other family in both lists.
    const NetworkInterface holder =
        iface("holder", {address("fe80::1", 64), address("10.0.0.15", 24)}, {},
              {ip("fe80::ff"), ip("10.0.0.1")});
    // Holds the same address further down the table. Its gateway ending in 99 would show up if the
    // search went on past the first holder.
    const NetworkInterface later =
        iface("later", {address("10.0.0.15", 24)}, {}, {ip("10.0.0.99")});

    Result<IPAddress> gw = gatewayOfHolder(ip("10.0.0.15"), {other, holder, later});
    ASSERT_TRUE(gw.ok());
    EXPECT_EQ(gw->toString(), "10.0.0.1");  // the first IPv4 gateway

    // Holds the address but has an IPv6 gateway alone, which does not count as a gateway for this
    // look-up.
    const NetworkInterface v6gw = iface("v6gw", {address("10.0.0.15", 24)}, {}, {ip("fe80::1")});
    Result<IPAddress> noGw = gatewayOfHolder(ip("10.0.0.15"), {v6gw, later});
    ASSERT_FALSE(noGw.ok());
    EXPECT_EQ(noGw.error().text(), "adapter has no gateway");  // later ones not examined
    // The code is checked besides the text, so callers can tell this error from others without
    // comparing strings.
    EXPECT_TRUE(noGw.error().has(kNoGatewayOnAdapter));

    // A four-byte address and its mapped form are one address.
    const std::uint8_t mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 15};
    EXPECT_TRUE(gatewayOfHolder(IPAddress::fromBytes(mapped), {holder}).ok());

    // An address that nobody holds gives a different error from a holder without a gateway.
    Result<IPAddress> missing = gatewayOfHolder(ip("172.16.0.1"), {other, holder});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "default gateway not found");
}

TEST(GatewayPaths, FallbackDecidesWhenTheFirstPathFails) {
    // Counts the calls, to show that the fallback is not run when the first path has an answer.
    int fallbackCalls = 0;
    auto fallback = [&]() -> Result<IPAddress> {
        ++fallbackCalls;
        return ip("10.0.0.254");
    };
    Result<IPAddress> first = combineGatewayPaths(ip("10.0.0.1"), fallback);
    EXPECT_EQ(first->toString(), "10.0.0.1");
    EXPECT_EQ(fallbackCalls, 0);

    // The first path's error is dropped once the fallback succeeds.
    Result<IPAddress> second = combineGatewayPaths(adapterHasNoGateway(), fallback);
    EXPECT_EQ(second->toString(), "10.0.0.254");

    Result<IPAddress> err = combineGatewayPaths(
        adapterHasNoGateway(), []() -> Result<IPAddress> { return defaultGatewayNotFound(); });
    ASSERT_FALSE(err.ok());
    EXPECT_EQ(err.error().text(), "default gateway not found");  // first error dropped

    // Without a second path (Linux) the first path's answer stands.
    Result<IPAddress> alone = combineGatewayPaths(adapterHasNoGateway(), nullptr);
    ASSERT_FALSE(alone.ok());
    EXPECT_EQ(alone.error().text(), "adapter has no gateway");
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
    // The labels differ in language, in letter case and in how many dots and spaces precede the
    // colon; none of these may prevent a match.
    for (const char* line : lines) {
        EXPECT_TRUE(lineMatchesGateway(line)) << line;
    }
    EXPECT_FALSE(lineMatchesGateway("Subnet Mask . . . . . . . . . . . : 255.255.255.0"));
    EXPECT_FALSE(lineMatchesGateway("DHCP Server . . . . . . . . . . . : 10.0.0.1"));
    // The bare word is not enough: the label has to be one of the full phrases.
    EXPECT_FALSE(lineMatchesGateway("Gateway . . . : 10.0.0.1"));
}

// The output with "corp.example.com" after the colon of every DNS suffix line.
std::string withDnsSuffix(const std::string& output) {
    std::string out;
    for (std::string_view line : splitAll(output, "\n")) {
        std::string_view text = line;
        // The carriage return is set aside so that the test for a final colon sees the colon, and
        // it is put back afterwards to keep the line ending as captured.
        const bool cr = text.ends_with('\r');
        if (cr) {
            text.remove_suffix(1);
        }
        out += text;
        // Changes just the lines without a value: "DNS Suffix . :" becomes "DNS Suffix . :
        // corp.example.com", while a line that already has text after the colon stays as it is.
        if (text.find("DNS") != std::string_view::npos && text.ends_with(':')) {
            out += " corp.example.com";
        }
        out += cr ? "\r\n" : "\n";
    }
    // For "a\nb" the loop builds "a\nb\n", and removing the last line feed restores the original
    // ending.
    out.pop_back();  // the split gives one part more than there are line feeds
    return out;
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
        // A DNS suffix is set, so no line ending with ":" follows the header's empty line:
        // that empty line belongs to the block, and the gateway is found.
        {"ipconfig_suffix_set.txt", "10.0.0.15", "10.0.0.1"},
    };
    for (const Case& c : cases) {
        // As printed, and with a DNS suffix on every adapter: then no line ending with ":"
        // follows the header's empty line, and only the block rule keeps it open.
        const std::string printed = test::readFixture(c.fixture);
        // The expected gateway is the same for both texts, because a DNS suffix must not affect
        // the result.
        for (const std::string& out : {printed, withDnsSuffix(printed)}) {
            Result<IPAddress> gw = gatewayFromIpconfig(out, ip(c.outbound));
            if (c.gateway == nullptr) {
                // ASSERT, since the error is read on the next line and exists just when the result
                // has failed.
                ASSERT_FALSE(gw.ok()) << c.fixture << " " << c.outbound;
                EXPECT_EQ(gw.error().text(), "default gateway not found");
            } else {
                ASSERT_TRUE(gw.ok()) << c.fixture << " " << c.outbound << ": " << gw.error().text();
                EXPECT_EQ(gw->toString(), c.gateway) << c.fixture;
            }
        }
    }
}

TEST(Ipconfig, BlockRules) {
    // gateway is nullptr where the scan must come to its end without an answer.
    struct Case {
        const char* what;
        std::string output;
        const char* outbound;
        const char* gateway;
    };
    // Together the cases describe a scan with little memory. A header line ending with ":" opens a
    // block, a line with the outbound address marks it, and the first gateway line after that with
    // a readable IPv4 address gives the result. A new header or an empty line drops the mark,
    // except for the empty line directly below the header.
    const std::vector<Case> cases = {
        {"outbound 10.0.0.1 also marks the block holding 10.0.0.15",
         "A:\n IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.254\n\n"
         "B:\n IPv4 . : 10.0.0.1\n Default Gateway . : 10.0.0.99\n",
         "10.0.0.1", "10.0.0.254"},
        {"the empty line right after the header belongs to the block",
         "Ethernet adapter X:\n\n IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.1\n", "10.0.0.15",
         "10.0.0.1"},
        {"a second empty line after the header clears the block",
         "Ethernet adapter X:\n\n\n IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.1\n",
         "10.0.0.15", nullptr},
        {"an empty line after the address line clears the block",
         "X:\n\n IPv4 . : 10.0.0.15\n\n Default Gateway . : 10.0.0.1\n", "10.0.0.15", nullptr},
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
    // The address has been seen and the block is still open, so the long line alone keeps the scan
    // from the gateway on the next line. It has exactly kMaxLineLength characters, which is
    // already too long.
    std::string out = "X:\n IPv4 . : 10.0.0.15\n" + std::string(kMaxLineLength, ' ') +
                      "\n Default Gateway . : 10.0.0.1\n";
    Result<IPAddress> gw = gatewayFromIpconfig(out, ip("10.0.0.15"));
    ASSERT_FALSE(gw.ok());
    // The read error is passed on as it is and does not turn into "default gateway not found",
    // which would hide that the text was not read to its end.
    EXPECT_TRUE(gw.error().has(kLineTooLong));

    // A gateway found before the long line is still returned.
    std::string early = "X:\n IPv4 . : 10.0.0.15\n Default Gateway . : 10.0.0.1\n" +
                        std::string(kMaxLineLength, 'x');
    // The scan returns at the first gateway and does not reach the long line.
    EXPECT_TRUE(gatewayFromIpconfig(early, ip("10.0.0.15")).ok());
}

}  // namespace
}  // namespace kv::netdiag
