/*
 * Checks the text form of capture durations with tables of inputs and exact results. Parsing and
 * formatting are first held to fixed values on their own, then chained so that printed text must
 * read back as the same duration; rounding is checked last, up to both ends of the range.
 * Comparing tick counts makes a difference of one nanosecond fail.
 */
#include "jackprobe/duration.h"

#include <gtest/gtest.h>

#include <limits>

namespace jackprobe {
namespace {

using namespace std::chrono_literals;

// Digits beyond a nanosecond are cut, not rounded: 0.333333333333h is 1199999999998.8ns and must
// give 1199999999998ns.
TEST(ParseDuration, AcceptsEveryUnitFractionAndSequence) {
    const struct {
        const char* text;
        Duration want;
    } cases[] = {
        {"65s", 65s},
        {"3m", 3min},
        {"1m30s", 90s},
        {"1.5m", 90s},
        {"2h", 2h},
        {"1h2m3s", 1h + 2min + 3s},
        {"100ms", 100ms},
        {"250us", 250us},
        {"7ns", 7ns},
        {"0", 0s},
        {"0s", 0s},
        {"2.4s", 2400ms},
        {".5s", 500ms},
        {"1.s", 1s},
        {"1.0000000001s", 1s},  // beyond nanoseconds: dropped
        {"0.333333333333h", 1199999999998ns},
        {"1s1s", 2s},            // repeated units add up
        {"2562047h", 2562047h},  // near the largest value
    };
    for (const auto& c : cases) {
        auto d = parseDuration(c.text);
        // Stops the test on a failed parse, because the next line reads the value through d.
        ASSERT_TRUE(d.ok()) << c.text << ": " << d.error().text();
        EXPECT_EQ(d->count(), c.want.count()) << c.text;
    }
}

// A bare number is refused unless it is zero, which the table above accepts. In 2562047h48m each
// part fits by itself, but the sum passes the limit of about 2562047h47m16.85s, so the addition
// needs its own range check.
TEST(ParseDuration, RejectsMalformedText) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "invalid duration \"\""},
        {"s", "invalid duration \"s\""},
        {".s", "invalid duration \".s\""},
        {"65", "missing unit in duration \"65\""},
        {"1m30", "missing unit in duration \"1m30\""},
        {"5x", "unknown unit \"x\" in duration \"5x\""},
        {"5 s", "unknown unit \" s\" in duration \"5 s\""},
        {"1sec", "unknown unit \"sec\" in duration \"1sec\""},
        {"-5s", "invalid duration \"-5s\""},  // no sign: a capture time is never negative
        {"+5s", "invalid duration \"+5s\""},
        {"3000000h", "invalid duration \"3000000h\""},  // beyond about 292 years
        {"99999999999999999999ns", "invalid duration \"99999999999999999999ns\""},
        {"2562047h48m", "invalid duration \"2562047h48m\""},
    };
    for (const auto& c : cases) {
        auto d = parseDuration(c.text);
        ASSERT_FALSE(d.ok()) << c.text;
        EXPECT_EQ(d.error().text(), c.error) << c.text;
    }
}

// From one second up, zero minutes and seconds after a larger unit are kept (1h0m5s); below that a
// single smaller unit is used. The lowest value has no positive counterpart in its type, so its
// sign cannot be handled by plain negation.
TEST(FormatDuration, CompactForms) {
    const struct {
        Duration d;
        const char* want;
    } cases[] = {
        {0s, "0s"},
        {5s, "5s"},
        {59s, "59s"},
        {60s, "1m0s"},
        {70s, "1m10s"},
        {65s, "1m5s"},
        {3min, "3m0s"},
        {1h + 5s, "1h0m5s"},
        {26h + 3min + 4s, "26h3m4s"},
        {1500ms, "1.5s"},
        {61s + 250ms, "1m1.25s"},
        {100ms, "100ms"},
        {1500us, "1.5ms"},
        {999ns, "999ns"},
        {2us, "2us"},
        {-90s, "-1m30s"},
        {Duration(std::numeric_limits<Duration::rep>::min()), "-2562047h47m16.854775808s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDuration(c.d), c.want) << c.d.count();
    }
}

// Only durations without a sign can make this round trip, since the parser refuses "-1m30s".
TEST(FormatDuration, PrintedTextParsesBack) {
    for (Duration d : {Duration(1s), Duration(70s), Duration(1500ms), Duration(100ms),
                       Duration(1h + 5s), Duration(123456789ns)}) {
        auto back = parseDuration(formatDuration(d));
        ASSERT_TRUE(back.ok()) << formatDuration(d);
        EXPECT_EQ(back->count(), d.count());
    }
}

TEST(RoundDuration, HalvesAwayFromZero) {
    const struct {
        Duration d;
        Duration want;
    } cases[] = {
        {2400ms, 2s},   {2500ms, 3s},   {7400ms, 7s}, {499ms, 0s},
        {-2500ms, -3s}, {-2400ms, -2s}, {70s, 70s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundDuration(c.d, 1s).count(), c.want.count()) << c.d.count();
    }
    // Rounding the largest value up to a whole second would leave the range, so the result stays
    // at the limit; the same holds for the smallest.
    EXPECT_EQ(roundDuration(Duration::max(), 1s), Duration::max());
    EXPECT_EQ(roundDuration(Duration::min(), 1s), Duration::min());
}

}  // namespace
}  // namespace jackprobe
