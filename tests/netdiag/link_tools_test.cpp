#include <string>

#include <gtest/gtest.h>

#include "fixture.h"
#include "netdiag/link_tools.h"

namespace kv::netdiag {
namespace {

TEST(PowerShellSingleQuoted, DoublesEveryQuoteMarkPowerShellEndsAStringAt) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"", "''"},
        {"Ethernet 2", "'Ethernet 2'"},
        {"Bob's", "'Bob''s'"},
        // U+2018, U+2019, U+201A, U+201B: each one ends a single-quoted string too.
        {"a\u2018b", "'a\u2018\u2018b'"},
        {"a\u2019b", "'a\u2019\u2019b'"},
        {"\u201A\u201B", "'\u201A\u201A\u201B\u201B'"},
        // The way out without the doubling: close the string, run a command.
        {"x\u2019; Remove-Item C:\\ #", "'x\u2019\u2019; Remove-Item C:\\ #'"},
        // Neighbours of those marks stay single: U+2017, U+201C (a double quote mark).
        {"\u2017\u201C", "'\u2017\u201C'"},
        // A cut-off sequence at the end is left as it is.
        {"a\xE2\x80", "'a\xE2\x80'"},
        {"$env:x `n", "'$env:x `n'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(powerShellSingleQuoted(c.text), c.quoted) << c.text;
    }
}

TEST(NetAdapterScript, DoublesSingleQuotesInTheName) {
    EXPECT_EQ(netAdapterScript("Ethernet"),
              "(Get-NetAdapter -Name 'Ethernet' -ErrorAction SilentlyContinue | Select-Object "
              "LinkSpeed, FullDuplex) | ConvertTo-Json -Compress");
    EXPECT_EQ(netAdapterScript("Bob's 'LAN'"),
              "(Get-NetAdapter -Name 'Bob''s ''LAN''' -ErrorAction SilentlyContinue | "
              "Select-Object LinkSpeed, FullDuplex) | ConvertTo-Json -Compress");
}

TEST(NetAdapterOutput, SpeedAndDuplex) {
    struct Case {
        const char* output;
        const char* speed;
        const char* duplex;
    };
    const Case cases[] = {
        {"{\"LinkSpeed\":\"1 Gbps\",\"FullDuplex\":true}\r\n", "1 Gbps", "FDX"},
        {"{\"LinkSpeed\":\"100 Mbps\",\"FullDuplex\":false}", "100 Mbps", "HDX"},
        {"{\"LinkSpeed\":\"10 Gbps\",\"FullDuplex\":null}", "10 Gbps", ""},
        {"{\"LinkSpeed\":null,\"FullDuplex\":true}", "", "FDX"},
        {"", "", ""},  // adapter not found: PowerShell prints nothing
        {"  \r\n", "", ""},
        {"{\"FullDuplex\":true}", "", ""},  // no "LinkSpeed" at all: nothing is taken
        {"WARNING: x\r\n{\"LinkSpeed\":\"2.5 Gbps\",\"FullDuplex\":true}", "2.5 Gbps", "FDX"},
        {"{\"LinkSpeed\":\"1 Gbps\",\"FullDuplex\": true}", "1 Gbps", ""},  // exact text only
    };
    for (const Case& c : cases) {
        EthernetLink link = parseNetAdapterOutput(c.output);
        EXPECT_EQ(link.speed, c.speed) << c.output;
        EXPECT_EQ(link.duplex, c.duplex) << c.output;
    }
}

TEST(NetshInterfaces, SSIDAndReceiveRate) {
    WifiLink one = parseNetshInterfaces(test::readFixture("netsh_wlan_one.txt"));
    EXPECT_EQ(one.ssid, "Office: 5 GHz");  // split at the first ":" only
    EXPECT_EQ(one.receiveRate, "866.7");

    // The first interface is disconnected and prints no SSID: the second one's values.
    WifiLink two = parseNetshInterfaces(test::readFixture("netsh_wlan_two.txt"));
    EXPECT_EQ(two.ssid, "Guest");  // the BSSID line is not taken
    EXPECT_EQ(two.receiveRate, "144");

    WifiLink bssidFirst = parseNetshInterfaces("    BSSID : 00:11:22:33:44:55\n    SSID : Net\n");
    EXPECT_EQ(bssidFirst.ssid, "Net");

    WifiLink none =
        parseNetshInterfaces("The Wireless AutoConfig Service (wlansvc) is not running.");
    EXPECT_EQ(none.ssid, "");
    EXPECT_EQ(none.receiveRate, "");

    // First SSID and first rate even when they come from different interfaces.
    WifiLink mixed = parseNetshInterfaces(
        "ssid : A\nReceive rate (Mbps) : 1\nSSID : B\nreceive rate (Mbps) : 2\n");
    EXPECT_EQ(mixed.ssid, "A");
    EXPECT_EQ(mixed.receiveRate, "1");
}

TEST(IwLink, SSIDAndReceiveRate) {
    WifiLink up = parseIwLink(test::readFixture("iw_link_connected.txt"));
    EXPECT_EQ(up.ssid, "Office-Net");
    EXPECT_EQ(up.receiveRate, "866.7");

    WifiLink down = parseIwLink(test::readFixture("iw_link_disconnected.txt"));
    EXPECT_EQ(down.ssid, "");
    EXPECT_EQ(down.receiveRate, "");

    WifiLink legacy =
        parseIwLink("Connected to x\n\tSSID: Caf\\xc3\\xa9\n\trx bitrate: 54.0 MBit/s\n");
    EXPECT_EQ(legacy.ssid, "Caf\\xc3\\xa9");  // iw's escapes are kept as printed
    EXPECT_EQ(legacy.receiveRate, "54.0");
}

}  // namespace
}  // namespace kv::netdiag
