#include "diagnostics_panel/latency_history.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv::diagnostics_panel {
namespace {

using namespace std::chrono_literals;
using kv::services::LatencySummary;

const HistoryClock::time_point t0{};

// A row's answer in a cycle: its time in milliseconds, or nullopt for a failure.
using Answer = std::optional<long long>;

// A cycle started `at` after t0 whose four rows answered as given; `gateway` false leaves
// the cycle without a gateway target.
PingCycle cycleAt(HistoryClock::duration at, Answer microsoft, Answer google, Answer cloudflare,
                  Answer gatewayAnswer, bool gateway = true) {
    PingCycle cycle;
    cycle.started = t0 + at;
    const Answer answers[] = {microsoft, google, cloudflare, gatewayAnswer};
    for (std::size_t i = 0; i < 4; ++i) {
        cycle.results[i].Success = answers[i].has_value();
        cycle.results[i].AvgRTT = std::chrono::milliseconds(answers[i].value_or(0));
    }
    if (gateway) {
        cycle.gateway = gatewayTarget("10.0.0.1");
    }
    return cycle;
}

// Every row answering `ms`.
PingCycle allAt(HistoryClock::duration at, long long ms) {
    return cycleAt(at, ms, ms, ms, ms);
}

std::vector<long long> secondsOf(const TargetHistory& target) {
    std::vector<long long> out;
    for (const LatencyPoint& p : target.points()) {
        out.push_back(std::chrono::duration_cast<std::chrono::seconds>(p.time - t0).count());
    }
    return out;
}

std::vector<long long> msOf(const TargetHistory& target) {
    std::vector<long long> out;
    for (const LatencyPoint& p : target.points()) {
        out.push_back(p.answered ? p.ms : -1);
    }
    return out;
}

TEST(LatencyHistoryTest, EmptyHistoryHasNoPointsAndZeroSummaries) {
    const LatencyHistory history;
    EXPECT_TRUE(history.empty());
    for (PingRow row : {rowMicrosoft, rowGoogle, rowCloudflare, rowGateway}) {
        EXPECT_EQ(history.target(row).size(), 0u);
        EXPECT_EQ(history.summary(row, "X"), (LatencySummary{"X", 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(history.longestAnswerMs(), 0);
}

TEST(LatencyHistoryTest, SummaryCountsAnswersAndFailuresAndTruncatesTheAverage) {
    LatencyHistory history;
    history.push(cycleAt(0s, 10, std::nullopt, std::nullopt, 1));
    history.push(cycleAt(3s, 20, std::nullopt, 7, 1));
    history.push(cycleAt(6s, 15, std::nullopt, std::nullopt, 2));
    history.push(cycleAt(9s, std::nullopt, std::nullopt, std::nullopt, 2));

    const struct {
        PingRow row;
        LatencySummary expected;
    } cases[] = {
        // 10 + 20 + 15 = 45 over 3 answers; the failure counts in the total only.
        {rowMicrosoft, {"M", 4, 3, 10, 15, 20}},
        // All failed: the counts, and no times.
        {rowGoogle, {"M", 4, 0, 0, 0, 0}},
        {rowCloudflare, {"M", 4, 1, 7, 7, 7}},
        // 1 + 1 + 2 + 2 = 6 over 4: 1.5 truncated.
        {rowGateway, {"M", 4, 4, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(history.summary(c.row, "M"), c.expected) << "row " << c.row;
    }
    EXPECT_EQ(history.longestAnswerMs(), 20);
}

TEST(LatencyHistoryTest, CycleWithoutGatewayAddsNoGatewayPoint) {
    LatencyHistory history;
    history.push(cycleAt(0s, 5, 5, 5, 1));
    history.push(cycleAt(3s, 5, 5, 5, std::nullopt, false));
    history.push(cycleAt(6s, 5, 5, 5, 3));
    EXPECT_EQ(secondsOf(history.target(rowGateway)), (std::vector<long long>{0, 6}));
    EXPECT_EQ(secondsOf(history.target(rowGoogle)), (std::vector<long long>{0, 3, 6}));
    EXPECT_EQ(history.summary(rowGateway, "Gateway").total, 2);
}

// 250 cycles into 200 places: the ring wraps and keeps the newest 200, oldest first.
TEST(LatencyHistoryTest, WrapsAroundAtTheBoundKeepingTheNewestInOrder) {
    LatencyHistory history(24h, kHistoryCapacity);
    for (long long i = 0; i < 250; ++i) {
        history.push(allAt(std::chrono::seconds(3 * i), i));
    }
    const TargetHistory& google = history.target(rowGoogle);
    ASSERT_EQ(google.size(), kHistoryCapacity);
    EXPECT_EQ(google.at(0).ms, 50);
    EXPECT_EQ(google.at(kHistoryCapacity - 1).ms, 249);
    for (std::size_t i = 1; i < google.size(); ++i) {
        EXPECT_LT(google.at(i - 1).time, google.at(i).time) << i;
    }
    EXPECT_EQ(history.summary(rowGoogle, "G"), (LatencySummary{"G", 200, 200, 50, 149, 249}));
}

// Overlapping cycles finish out of order: each point goes by its cycle's start.
TEST(LatencyHistoryTest, LateCyclesTakeTheirPlaceInTime) {
    const struct {
        const char* name;
        std::size_t capacity;
        std::vector<long long> startsSeconds;  // in the order the cycles arrive
        std::vector<long long> kept;           // seconds, oldest first
    } cases[] = {
        {"one late cycle", 10, {0, 3, 9, 6}, {0, 3, 6, 9}},
        {"late behind two", 10, {0, 6, 9, 3}, {0, 3, 6, 9}},
        {"late before the first", 10, {6, 9, 3}, {3, 6, 9}},
        {"equal starts are both kept", 10, {0, 3, 3}, {0, 3, 3}},
        // A full ring: a late cycle newer than the oldest pushes the oldest out...
        {"late into a full ring", 3, {0, 3, 9, 6}, {3, 6, 9}},
        // ...one older than all it holds is dropped.
        {"late behind a full ring", 3, {3, 6, 9, 0}, {3, 6, 9}},
        // After wrapping, the late one still lands in place.
        {"late after wrapping", 3, {0, 3, 6, 12, 15, 9}, {9, 12, 15}},
    };
    for (const auto& c : cases) {
        LatencyHistory history(10min, c.capacity);
        for (std::size_t i = 0; i < c.startsSeconds.size(); ++i) {
            history.push(
                allAt(std::chrono::seconds(c.startsSeconds[i]), static_cast<long long>(i)));
        }
        EXPECT_EQ(secondsOf(history.target(rowMicrosoft)), c.kept) << c.name;
    }
}

TEST(LatencyHistoryTest, LateCycleKeepsItsOwnAnswers) {
    LatencyHistory history;
    history.push(cycleAt(0s, 10, 10, 10, 1));
    history.push(cycleAt(6s, 30, 30, 30, 1));
    history.push(cycleAt(3s, std::nullopt, 20, 20, 1));  // arrives last, started second
    EXPECT_EQ(msOf(history.target(rowMicrosoft)), (std::vector<long long>{10, -1, 30}));
    EXPECT_EQ(msOf(history.target(rowGoogle)), (std::vector<long long>{10, 20, 30}));
    EXPECT_EQ(history.newest(), t0 + 6s) << "a late cycle does not move the window's end";
}

// The window ends at the newest cycle: older points leave every row, also a row that
// got no new point; a cycle older than the window is dropped on arrival.
TEST(LatencyHistoryTest, PointsOlderThanTheWindowLeave) {
    LatencyHistory history;
    history.push(cycleAt(0s, 5, 5, 5, 1));
    history.push(cycleAt(5min, 5, 5, 5, 1));
    history.push(cycleAt(10min, 5, 5, 5, std::nullopt, false));
    EXPECT_EQ(secondsOf(history.target(rowGoogle)), (std::vector<long long>{300, 600}))
        << "exactly ten minutes old is out";
    EXPECT_EQ(secondsOf(history.target(rowGateway)), (std::vector<long long>{300}));

    history.push(cycleAt(16min, 5, 5, 5, std::nullopt, false));
    EXPECT_EQ(secondsOf(history.target(rowGateway)), std::vector<long long>{})
        << "the gateway's last point aged out without a new one";
    EXPECT_EQ(history.summary(rowGateway, "Gateway").total, 0);

    history.push(cycleAt(6min, 9, 9, 9, 9));
    EXPECT_EQ(secondsOf(history.target(rowGoogle)), (std::vector<long long>{600, 960}))
        << "a cycle from before the window is dropped";
    EXPECT_EQ(history.target(rowGateway).size(), 0u);
}

// Memory stays bounded whatever the clock does: hours of cycles at any pace.
TEST(LatencyHistoryTest, NeverHoldsMoreThanItsBound) {
    const struct { std::chrono::milliseconds period; } cases[] = {{1ms}, {500ms}, {3s}, {7s}};
    for (const auto& c : cases) {
        LatencyHistory history;
        for (int i = 0; i < 2000; ++i) {
            history.push(allAt(c.period * i, 1));
            ASSERT_LE(history.target(rowCloudflare).size(), kHistoryCapacity);
        }
        const auto expected = std::min<std::size_t>(
            kHistoryCapacity, static_cast<std::size_t>((10min - 1ns) / c.period) + 1);
        EXPECT_EQ(history.target(rowCloudflare).size(), expected) << c.period.count() << " ms";
    }
}

TEST(LatencyHistoryTest, SharedScaleRoundsUpToOneTwoOrFive) {
    const struct {
        long long longest;
        long long scale;
    } cases[] = {
        {0, 10},   {1, 10},    {10, 10},   {11, 20},    {20, 20},     {21, 50},     {50, 50},
        {51, 100}, {199, 200}, {201, 500}, {999, 1000}, {1001, 2000}, {4000, 5000}, {60000, 100000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sharedScaleMs(c.longest), c.scale) << c.longest;
    }
}

TEST(LatencyHistoryTest, SummaryAndScaleTextsInBothLanguages) {
    const struct {
        LatencySummary summary;
        const char* en;
        const char* cs;
    } cases[] = {
        {{"M", 200, 198, 12, 15, 48},
         "last 10 min: answered 198 of 200, min / avg / max 12 / 15 / 48 ms",
         "posledních 10 min: odpovědí 198 z 200, min / prům. / max 12 / 15 / 48 ms"},
        {{"M", 7, 0, 0, 0, 0}, "last 10 min: answered 0 of 7", "posledních 10 min: odpovědí 0 z 7"},
        {{"M", 0, 0, 0, 0, 0}, "last 10 min: no pings yet", "posledních 10 min: zatím bez měření"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(historySummaryText(c.summary, "en"), c.en);
        EXPECT_EQ(historySummaryText(c.summary, "cs"), c.cs);
    }
    EXPECT_EQ(historyScaleText(200, "en"), "scale 0–200 ms");
    EXPECT_EQ(historyScaleText(50, "cs"), "měřítko 0–50 ms");
}

}  // namespace
}  // namespace kv::diagnostics_panel
