/*
 * Maps latency points to pixels, time to a column and milliseconds to a row, and sorts them into
 * lines and failure marks in one pass. Both mappings scale to the size minus one and clamp, so
 * results stay inside the area.
 */
#include "diagnostics_panel/sparkline_shape.h"

#include <algorithm>
#include <cmath>

namespace kv::diagnostics_panel {

namespace {

int column(HistoryClock::time_point time, HistoryClock::time_point end,
           HistoryClock::duration window, int width) {
    if (window.count() <= 0 || width <= 1) {
        return std::max(width - 1, 0);
    }
    const double since = std::chrono::duration<double>(time - (end - window)).count();
    const double fraction =
        std::clamp(since / std::chrono::duration<double>(window).count(), 0.0, 1.0);
    // With a 600 s window and width 101, a point 300 s before the end has fraction 0.5 and lands
    // in column 50.
    return static_cast<int>(std::lround(fraction * (width - 1)));
}

int row(long long ms, long long scaleMs, int height) {
    if (scaleMs <= 0 || height <= 1) {
        return std::max(height - 1, 0);
    }
    const double fraction =
        std::clamp(static_cast<double>(ms) / static_cast<double>(scaleMs), 0.0, 1.0);
    // Rows count downwards, hence the subtraction: at height 21 and scale 50, 25 ms gives 20 - 10
    // = row 10.
    return (height - 1) - static_cast<int>(std::lround(fraction * (height - 1)));
}

}  // namespace

SparklineShape sparklineShape(std::span<const LatencyPoint> points, HistoryClock::time_point end,
                              HistoryClock::duration window, long long scaleMs, int width,
                              int height) {
    SparklineShape shape;
    if (width < 1 || height < 1) {
        return shape;
    }
    bool inRun = false;
    for (const LatencyPoint& point : points) {
        const int x = column(point.time, end, window, width);
        if (!point.answered) {
            shape.failures.push_back(x);
            // Ends the run; the next answer opens a new line, and repeated failures leave no empty
            // ones.
            inRun = false;
            continue;
        }
        if (!inRun) {
            shape.lines.emplace_back();
            inRun = true;
        }
        shape.lines.back().push_back({x, row(point.ms, scaleMs, height)});
    }
    return shape;
}

}  // namespace kv::diagnostics_panel
