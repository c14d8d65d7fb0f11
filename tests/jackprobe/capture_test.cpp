// The neutral pieces of the capture: the capturing line, the component list parser and
// the tool failure text.

#include <gtest/gtest.h>

#include "jackprobe/capture.h"
#include "jackprobe/pktmon_list.h"

namespace jackprobe {
namespace {

using namespace std::chrono_literals;

// The requested time and the total are each rounded to the nearest second on their own, with
// halves going up. 2500ms prints as 3s and its total of 7500ms as 8s, while 2400ms gives 2s and
// 7400ms gives 7s. Since the margin is a whole 5s, the two printed numbers stay exactly 5s apart.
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

// A null pointer means that nothing is being watched for, so the line carries only the countdown.
// With a pointer, even one whose flags are both false, the line gains the part in parentheses.
TEST(RemainingText, SaysWhatHasBeenSeenWithUntilFound) {
    // The first flag of SeenProtocols is LLDP and the second CDP, so swapping the fields would
    // silently exchange the two middle cases.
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

// The sum keeps its milliseconds, unlike the printed line: 2400ms becomes 7400ms, not 7s. Near the
// top of the range the sum is held at Duration::max(), because adding 5s to max() - 1s would
// overflow a signed count.
TEST(CaptureTime, AddsTheMarginUnrounded) {
    EXPECT_EQ(captureTime(65s), 70s);
    EXPECT_EQ(captureTime(2400ms), 7400ms);
    EXPECT_EQ(captureTime(0s), 5s);
    EXPECT_EQ(captureTime(Duration::max() - 1s), Duration::max());
}

// The text is built as "what: failure (output: ...)" with the line end of the output dropped. The
// original error must stay reachable through cause(), and its "exit" kind must still be found on
// the wrapping error.
TEST(ToolFailure, KeepsTheCauseAndTakesOutputVerbatim) {
    kv::platform::ToolRun run;
    run.output.out = "Access is denied.\r\n";
    run.failure = kv::Error("exit status 1", "exit");
    kv::Error e = toolFailure("pktmon start", run);
    EXPECT_EQ(e.text(), "pktmon start: exit status 1 (output: Access is denied.)");
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_TRUE(e.has("exit"));
    // Output that happens to hold "%w" is not a placeholder.
    run.output.out = "100%w done";
    // run.failure is still the one set above, so only the output differs here. The text must not
    // go through a formatting step that would read "%w" as a directive.
    e = toolFailure("pktmon stop", run);
    EXPECT_EQ(e.text(), "pktmon stop: exit status 1 (output: 100%w done)");
    EXPECT_TRUE(e.has("exit"));
}

// Output shaped like the packet monitor's component list.
constexpr const char* kListTable =
    "Network Adapters:\n"
    "  Id  MAC Address        Name\n"
    "  --  -----------        ----\n"
    "  9   00-15-5D-01-02-03  Intel(R) Ethernet Connection I219-LM  (Ethernet 2)\r\n"
    "  12  00-15-5D-0A-0B-0C  Intel(R) Ethernet Connection I219-V  (Ethernet)\r\n"
    "  14  00-15-5D-99-99-99  Intel(R) Wi-Fi 6 AX201 160MHz  (Wi-Fi)\r\n";

// In this layout the number stands on a heading and the name on a line below it, so the parser has
// to carry the number from line to line. The tab in the second heading shows that a blank is not
// the only accepted separator.
constexpr const char* kListHeadings =
    "Component 12\n"
    "    Name: Ethernet\n"
    "Component \t14\n"
    "    Name: Wi-Fi\n";

// A name line takes the number at its own start, or else the nearest one above from a numbered row
// or a heading. The two sources are cut differently: "42: Ethernet" yields "42", the leading
// digits, while "5a Miniport" above a name yields the whole word "5a". A heading never counts as a
// name line, so "Component 8 Ethernet" alone finds nothing.
TEST(ComponentIDFromPktmonList, Cases) {
    const struct {
        const char* name;
        const char* output;
        const char* ifName;
        const char* want;  // nullptr: error
    } cases[] = {
        {"row starting with its number", kListTable, "Wi-Fi", "14"},
        {"case ignored", kListTable, "wi-fi", "14"},
        {"exact name: Ethernet is not Ethernet 2 nor the description", kListTable, "Ethernet",
         "12"},
        {"longer name", kListTable, "Ethernet 2", "9"},
        {"a part of a name is no name", kListTable, "2", nullptr},
        {"a word of the description is no name", kListTable, "Connection", nullptr},
        {"name in parentheses inside parentheses",
         "  21  00-15-5D-01-02-03  Hyper-V Virtual Ethernet Adapter  (vEthernet (WSL))\n",
         "vEthernet (WSL)", "21"},
        {"name as the last field after a single blank", "  9 00-15-5D-01-02-03 Ethernet\n",
         "Ethernet", "9"},
        {"heading style, name after the label", "Component 12\n    Name: Ethernet 2\n", "Ethernet",
         nullptr},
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
            // ASSERT leaves the test at the first mismatch, so error() is not asked of a result
            // that holds an ID, nor the ID of one that holds an error.
            ASSERT_FALSE(id.ok()) << *id;
            EXPECT_EQ(id.error().text(),
                      std::string("component ID not found for interface ") + c.ifName);
        } else {
            ASSERT_TRUE(id.ok()) << id.error().text();
            EXPECT_EQ(*id, c.want);
        }
    }
}

}  // namespace
}  // namespace jackprobe
