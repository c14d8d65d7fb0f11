#include "diagnostics_panel/sparkline_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::diagnostics_panel {
namespace {

using namespace std::chrono_literals;

const HistoryClock::time_point kEnd = HistoryClock::time_point{} + 1h;

LatencyPoint answeredAt(HistoryClock::duration beforeEnd, long long ms) {
    return {kEnd - beforeEnd, true, ms};
}

LatencyPoint failedAt(HistoryClock::duration beforeEnd) {
    return {kEnd - beforeEnd, false, 0};
}

// A 101 × 11 area: one column per 6 s of the ten minutes, one row per tenth of the scale.
TEST(SparklineShapeTest, PlacesPointsByTimeAndAnswer) {
    const struct {
        const char* name;
        std::vector<LatencyPoint> points;
        SparklineShape expected;
    } cases[] = {
        {"empty", {}, {}},
        {"start, middle and end of the window; 0 ms, half and the top of the scale",
         {answeredAt(10min, 0), answeredAt(5min, 50), answeredAt(0s, 100)},
         {{{{0, 10}, {50, 5}, {100, 0}}}, {}}},
        {"a failure breaks the line and is marked in its column",
         {answeredAt(60s, 10), failedAt(30s), answeredAt(12s, 20), answeredAt(6s, 30)},
         {{{{90, 9}}, {{98, 8}, {99, 7}}}, {95}}},
        {"all failed: marks only", {failedAt(6s), failedAt(0s)}, {{}, {99, 100}}},
        {"longer than the scale: top row; before the window: left edge",
         {answeredAt(11min, 400), answeredAt(0s, 250)},
         {{{{0, 0}, {100, 0}}}, {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sparklineShape(c.points, kEnd, 10min, 100, 101, 11), c.expected) << c.name;
    }
}

TEST(SparklineShapeTest, DegenerateAreasAndScales) {
    const std::vector<LatencyPoint> points = {answeredAt(5min, 50), failedAt(0s)};
    EXPECT_EQ(sparklineShape(points, kEnd, 10min, 100, 0, 11), SparklineShape{});
    EXPECT_EQ(sparklineShape(points, kEnd, 10min, 100, 40, 0), SparklineShape{});
    // One pixel wide or high: everything in that column or row.
    EXPECT_EQ(sparklineShape(points, kEnd, 10min, 100, 1, 11), (SparklineShape{{{{0, 5}}}, {0}}));
    EXPECT_EQ(sparklineShape(points, kEnd, 10min, 100, 101, 1),
              (SparklineShape{{{{50, 0}}}, {100}}));
    // No scale: answers on the bottom row rather than a division by zero.
    EXPECT_EQ(sparklineShape(points, kEnd, 10min, 0, 101, 11),
              (SparklineShape{{{{50, 10}}}, {100}}));
}

}  // namespace
}  // namespace kv::diagnostics_panel
