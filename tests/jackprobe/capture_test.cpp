// The neutral pieces of the capture: the capturing line, the component list parser,
// the network match of the outbound interface lookup and the error wrapping.

#include <gtest/gtest.h>

#include "jackprobe/capture.h"
#include "jackprobe/outbound_interface.h"
#include "jackprobe/pktmon_list.h"

namespace jackprobe {
namespace {

using namespace std::chrono_literals;

TEST(CapturingLine, RoundsRequestedAndTotalToWholeSeconds) {
    const struct {
        Duration requested;
        const char* want;
    } cases[] = {
        {65s, "Capturing for 1m10s (requested 1m5s + 5s margin)...\n"},
        {2400ms, "Capturing for 7s (requested 2s + 5s margin)...\n"},
        {2500ms, "Capturing for 8s (requested 3s + 5s margin)...\n"},
        {0s, "Capturing for 5s (requested 0s + 5s margin)...\n"},
        {3min, "Capturing for 3m5s (requested 3m0s + 5s margin)...\n"},
        {1h, "Capturing for 1h0m5s (requested 1h0m0s + 5s margin)...\n"},
        {100ms, "Capturing for 5s (requested 0s + 5s margin)...\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capturingLine(c.requested), c.want);
    }
}

TEST(RemainingText, SaysWhatHasBeenSeenWithUntilFound) {
    const SeenProtocols none, lldp{true, false}, cdp{false, true}, both{true, true};
    const struct {
        std::chrono::seconds remaining;
        const SeenProtocols* seen;
        const char* want;
    } cases[] = {
        {65s, nullptr, "Capturing... 1m5s remaining"},
        {5s, &none, "Capturing... 5s remaining (waiting for LLDP and CDP)"},
        {4s, &lldp, "Capturing... 4s remaining (LLDP seen, waiting for CDP)"},
        {3s, &cdp, "Capturing... 3s remaining (CDP seen, waiting for LLDP)"},
        {0s, &both, "Capturing... 0s remaining (LLDP and CDP seen)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remainingText(c.remaining, c.seen), c.want);
    }
}

TEST(CaptureTime, AddsTheMarginUnrounded) {
    EXPECT_EQ(captureTime(65s), 70s);
    EXPECT_EQ(captureTime(2400ms), 7400ms);
    EXPECT_EQ(captureTime(0s), 5s);
    EXPECT_EQ(captureTime(Duration::max() - 1s), Duration::max());
}

TEST(WrapError, KeepsTheCauseAndTakesOutputVerbatim) {
    const kv::Error cause("exit status 1", "exit");
    kv::Error e = wrapError("pktmon start: ", cause, " (output: Access is denied.)");
    EXPECT_EQ(e.text(), "pktmon start: exit status 1 (output: Access is denied.)");
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_TRUE(e.has("exit"));
    // Output that happens to hold "%w" is not a placeholder.
    e = wrapError("pktmon stop: ", cause, " (output: 100%w done)");
    EXPECT_EQ(e.text(), "pktmon stop: exit status 1 (output: 100%w done)");
}

// Output shaped like the packet monitor's component list.
constexpr const char* kListTable =
    "Network Adapters:\n"
    "  Id  MAC Address        Name\n"
    "  --  -----------        ----\n"
    "  9   00-15-5D-01-02-03  Intel(R) Ethernet Connection I219-LM  (Ethernet 2)\r\n"
    "  12  00-15-5D-0A-0B-0C  Intel(R) Ethernet Connection I219-V  (Ethernet)\r\n"
    "  14  00-15-5D-99-99-99  Intel(R) Wi-Fi 6 AX201 160MHz  (Wi-Fi)\r\n";

constexpr const char* kListHeadings =
    "Component 12\n"
    "    Name: Ethernet\n"
    "Component \t14\n"
    "    Name: Wi-Fi\n";

TEST(ComponentIDFromPktmonList, Cases) {
    const struct {
        const char* name;
        const char* output;
        const char* ifName;
        const char* want;  // nullptr: error
    } cases[] = {
        {"row starting with its number", kListTable, "Wi-Fi", "14"},
        {"case ignored", kListTable, "wi-fi", "14"},
        {"first containing line wins (Ethernet in Ethernet 2)", kListTable, "Ethernet", "9"},
        {"longer name", kListTable, "Ethernet 2", "9"},
        {"name below a heading", kListHeadings, "Ethernet", "12"},
        {"heading with tab before the number", kListHeadings, "Wi-Fi", "14"},
        {"heading with blank and colon", "Component : 7\n  Ethernet\n", "Ethernet", "7"},
        {"colon straight after the word is no heading", "Component: 7\n  Ethernet\n", "Ethernet",
         nullptr},
        {"heading without a number keeps the last", "Component 3\nComponent x\nEthernet\n",
         "Ethernet", "3"},
        {"nearest number row above", "5 Miniport\n   Ethernet\n", "Ethernet", "5"},
        {"row number word is the whole first word", "5a Miniport\nEthernet\n", "Ethernet", "5a"},
        {"later row replaces the number", "5 x\n6 y\nEthernet\n", "Ethernet", "6"},
        {"name line without number and nothing above, later heading unused",
         "Ethernet\nComponent 4\n", "Ethernet", nullptr},
        {"heading line holding the name only sets the number", "Component 8 Ethernet\n", "Ethernet",
         nullptr},
        {"heading line holding the name, name below", "Component 8 Ethernet\nEthernet\n",
         "Ethernet", "8"},
        {"digits only up to the first non-digit", "  42: Ethernet\n", "Ethernet", "42"},
        {"name absent", kListTable, "Bluetooth", nullptr},
        {"empty output", "", "Ethernet", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto id = componentIDFromPktmonList(c.output, c.ifName);
        if (c.want == nullptr) {
            ASSERT_FALSE(id.ok()) << *id;
            EXPECT_EQ(id.error().text(),
                      std::string("component ID not found for interface ") + c.ifName);
        } else {
            ASSERT_TRUE(id.ok()) << id.error().text();
            EXPECT_EQ(*id, c.want);
        }
    }
}

LocalAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    LocalAddress ip;
    ip.isV4 = true;
    ip.bytes = {a, b, c, d};
    return ip;
}

LocalAddress v6(std::initializer_list<std::uint8_t> octets) {
    LocalAddress ip;
    std::copy(octets.begin(), octets.end(), ip.bytes.begin());
    return ip;
}

TEST(NetworkContains, PrefixMatchPerFamily) {
    const LocalAddress mapped = v6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 1, 77});
    const LocalAddress doc6 = v6({0x20, 0x01, 0x0d, 0xb8, 0, 1});
    const struct {
        const char* name;
        LocalAddress address;
        int prefix;
        LocalAddress ip;
        bool want;
    } cases[] = {
        {"same /24", v4(192, 168, 1, 10), 24, v4(192, 168, 1, 77), true},
        {"other /24", v4(192, 168, 1, 10), 24, v4(192, 168, 2, 77), false},
        {"/23 bit boundary", v4(192, 168, 2, 1), 23, v4(192, 168, 3, 9), true},
        {"/25 bit boundary", v4(192, 168, 1, 1), 25, v4(192, 168, 1, 200), false},
        {"/32 itself", v4(10, 0, 0, 5), 32, v4(10, 0, 0, 5), true},
        {"/0 everything", v4(10, 0, 0, 5), 0, v4(8, 8, 4, 4), true},
        {"IPv4-mapped counts as IPv4", v4(192, 168, 1, 10), 24, mapped, true},
        {"families differ", doc6, 32, v4(32, 1, 13, 184), false},
        {"IPv6 /48", doc6, 48, v6({0x20, 0x01, 0x0d, 0xb8, 0, 1, 0xab}), true},
        {"IPv6 /64 other", doc6, 64, v6({0x20, 0x01, 0x0d, 0xb8, 0, 2}), false},
        {"prefix beyond the family", v4(10, 0, 0, 5), 33, v4(10, 0, 0, 5), false},
        {"negative prefix", v4(10, 0, 0, 5), -1, v4(10, 0, 0, 5), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(networkContains(c.address, c.prefix, c.ip), c.want) << c.name;
    }
}

}  // namespace
}  // namespace jackprobe
