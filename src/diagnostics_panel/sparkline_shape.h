#pragma once
// Where a ping row's sparkline puts its points, in whole pixels of its area: time runs
// from the window's start at the left edge to its end at the right edge, answers from
// 0 ms at the bottom row to the shared scale's top at the top row. Answered points make
// lines, broken where a ping failed; each failure is a mark of its own.

#include <span>
#include <vector>

#include "diagnostics_panel/latency_history.h"

namespace kv::diagnostics_panel {

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct SparklineShape {
    // Runs of answered points in time order; a run of one point is a dot.
    std::vector<std::vector<PixelPoint>> lines;
    // The column of each failed ping.
    std::vector<int> failures;
    friend bool operator==(const SparklineShape&, const SparklineShape&) = default;
};

// `points` (oldest first) in a `width` × `height` area showing the `window` that ends at
// `end`, on a scale from 0 to `scaleMs`. Answers longer than the scale sit on the top row;
// points before the window's start on the left edge. Nothing for an area under 1 × 1.
SparklineShape sparklineShape(std::span<const LatencyPoint> points, HistoryClock::time_point end,
                              HistoryClock::duration window, long long scaleMs, int width,
                              int height);

}  // namespace kv::diagnostics_panel
