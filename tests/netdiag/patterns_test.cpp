/*
 * Runs text patterns and the line splitter over literal inputs and compares the results. Each row
 * of the first table holds a pattern, a text and the piece that find must return, and one loop
 * goes through the rows. The second test calls find directly on very long runs, so the limit in
 * scanLines plays no part there. The last test gathers what scanLines hands to a callback, which
 * shows both the pieces and where the scan stops.
 */
#include "netdiag/patterns.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "netdiag/line_scan.h"

namespace kv::netdiag {
namespace {

struct PatternCase {
    const TextPattern* pattern;
    std::string text;
    // No value means the pattern must not match, while an empty string means it must match and
    // give nothing: an empty LinkSpeed yields "", a null one yields no match.
    std::optional<std::string> found;
};

TEST(Patterns, FindTheFirstMatchWithTheRegexMeaning) {
    const PatternCase cases[] = {
        {&ipv4Regex, "Default Gateway . . : 10.0.0.1", "10.0.0.1"},
        {&ipv4Regex, "gw 1.2.3.4.5", "1.2.3.4"},
        {&ipv4Regex, "a1.2.3.4", std::nullopt},  // no word boundary before
        {&ipv4Regex, "1.2.3.4a", std::nullopt},  // none after
        {&ipv4Regex, "1234.1.1.1", std::nullopt},
        {&ipv4Regex, "1.2.3.4567", std::nullopt},
        {&ipv4Regex, "x 999.999.999.999 y", "999.999.999.999"},  // shape only
        {&ipv4Regex, "fe80::1%7 then 10.1.0.1", "10.1.0.1"},
        {&ipv4Regex, "1.2.3 and 4.5.6.7", "4.5.6.7"},
        {&dcAddressRegex, "Address: \\\\10.0.0.5", "10.0.0.5"},
        {&dcAddressRegex, "address:\\10.0.0.5 trailing", "10.0.0.5"},
        {&dcAddressRegex, "ADDRESS:   \\\\fe80::5", "fe80::5"},
        {&dcAddressRegex, "Address: \\\\\\x", std::nullopt},   // three backslashes
        {&dcAddressRegex, "Address: 10.0.0.5", std::nullopt},  // no backslash
        {&dcAddressRegex, "Address: \\\\", std::nullopt},
        {&dcAddressRegex, "Address: x Address: \\\\b\\c", "b"},
        {&dcNameRegex, "DC: \\\\DC01.corp.example.com", "DC01.corp.example.com"},
        {&dcNameRegex, "PDC: \\\\dc7", "dc7"},
        {&dcNameRegex, "Dom Name: corp.example.com", std::nullopt},
        {&dcFQDNRegex, "DC Name: dc01.corp.example.com extra", "dc01.corp.example.com"},
        {&dcFQDNRegex, "dc name:dc01", "dc01"},
        {&dcFQDNRegex, "DC Name:", std::nullopt},
        {&winPingAvgRegex, "Minimum = 2ms, Maximum = 4ms, Average = 3ms", "3"},
        {&winPingAvgRegex, "Average = 12 ms", "12"},
        {&winPingAvgRegex, "average = 3ms", std::nullopt},  // case-sensitive
        {&winPingAvgRegex, "Average = ms", std::nullopt},
        {&winPingTimeRegex, "bytes=32 time<1ms TTL=128", "1"},
        {&winPingTimeRegex, "bytes=32 time=17ms TTL=64", "17"},
        {&winPingTimeRegex, "time 2041ms then time=5ms", "5"},
        {&linkSpeedRegex, "{\"LinkSpeed\":\"1 Gbps\",\"FullDuplex\":true}", "1 Gbps"},
        {&linkSpeedRegex, "{\"LinkSpeed\" : \"\"}", ""},
        {&linkSpeedRegex, "{\"LinkSpeed\":null,\"x\":\"y\"}", std::nullopt},
    };
    for (const PatternCase& c : cases) {
        auto got = c.pattern->find(c.text);
        // Ends the test at a row that wrongly has or lacks a match, so *c.found is read below only
        // when it holds a value.
        ASSERT_EQ(got.has_value(), c.found.has_value()) << c.pattern->source << " on " << c.text;
        if (got) {
            EXPECT_EQ(std::string(*got), *c.found) << c.pattern->source << " on " << c.text;
        }
    }
}

TEST(Patterns, HandleLongRunsWithoutDeepRecursion) {
    // A run as long as the longest line the parsers accept.
    std::string longName(kMaxLineLength - 100, 'a');
    auto got = dcNameRegex.find("DC: \\\\" + longName);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), longName.size());
    std::string digits(kMaxLineLength, '7');
    // Every digit fits the pattern until the x stands where "ms" is needed, so find must give up
    // after the whole run.
    EXPECT_FALSE(winPingAvgRegex.find("Average = " + digits + "x").has_value());
    EXPECT_FALSE(ipv4Regex.find(digits).has_value());
}

TEST(LineScan, SplitsLinesAndStopsAtTheLimit) {
    std::vector<std::string> lines;
    // Copies each piece, since the scanned text may be a temporary such as atLimit + "\nz";
    // returning true lets the scan go on.
    auto collect = [&](std::string_view l) {
        lines.emplace_back(l);
        return true;
    };
    ASSERT_TRUE(scanLines("a\r\nb\n\nc", collect).ok());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));

    lines.clear();
    // The longest accepted line is one character below kMaxLineLength; exactly kMaxLineLength
    // characters are refused further down.
    std::string atLimit(kMaxLineLength - 1, 'x');
    EXPECT_TRUE(scanLines(atLimit + "\nz", collect).ok());
    EXPECT_EQ(lines.size(), 2u);

    lines.clear();
    std::string tooLong(kMaxLineLength, 'x');
    Status st = scanLines("first\n" + tooLong + "\nlast", collect);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().has(kLineTooLong));
    // Lines before the long one have already been handed over when the error comes, so a caller
    // must expect partial results.
    EXPECT_EQ(lines, (std::vector<std::string>{"first"}));

    EXPECT_FALSE(scanLines(tooLong, collect).ok());  // also without a line feed
}

}  // namespace
}  // namespace kv::netdiag
