#pragma once
// The ping rows' recent past: one point per cycle and target over the last ten minutes, at
// most 200 per target, kept in time order; the summary of each target and the scale the
// four rows share.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics_panel/ping_monitor.h"
#include "services/recent_latency.h"

namespace kv::diagnostics_panel {

using HistoryClock = std::chrono::steady_clock;

// Ten minutes of three-second cycles.
inline constexpr HistoryClock::duration kHistoryWindow = std::chrono::minutes(10);
inline constexpr std::size_t kHistoryCapacity = 200;

// One ping of one cycle.
struct LatencyPoint {
    HistoryClock::time_point time;  // when its cycle started
    bool answered = false;
    long long ms = 0;  // whole milliseconds; 0 unless answered

    friend bool operator==(const LatencyPoint&, const LatencyPoint&) = default;
};

// One target's points, oldest first, in a ring of fixed size: memory stays bounded
// whatever arrives.
class TargetHistory {
  public:
    explicit TargetHistory(std::size_t capacity);

    // Inserts `point` in time order. When the ring is full the oldest point makes room,
    // unless `point` is older still, which is then dropped.
    void add(const LatencyPoint& point);
    // Drops the points at or before `cutoff`.
    void dropUpTo(HistoryClock::time_point cutoff);

    std::size_t size() const { return count_; }
    // The i-th point, the oldest first.
    const LatencyPoint& at(std::size_t i) const;
    std::vector<LatencyPoint> points() const;

  private:
    LatencyPoint& slot(std::size_t i);

    std::vector<LatencyPoint> ring_;
    std::size_t head_ = 0;  // the oldest point's slot
    std::size_t count_ = 0;
};

// The four rows' histories. A cycle adds a point to every target it pinged (no gateway
// point when it found none). Cycles may arrive out of order, as overlapping cycles finish;
// each point goes by its cycle's start. The window ends at the newest cycle seen: a point
// at or before its start is dropped on arrival, and every later cycle pushes old points
// out of all four rows.
class LatencyHistory {
  public:
    explicit LatencyHistory(HistoryClock::duration window = kHistoryWindow,
                            std::size_t capacity = kHistoryCapacity);

    void push(const PingCycle& cycle);

    const TargetHistory& target(PingRow row) const { return targets_[row]; }
    // Whether any cycle was recorded.
    bool empty() const { return !newest_; }
    // The newest cycle's start; the epoch before any cycle.
    HistoryClock::time_point newest() const { return newest_.value_or(HistoryClock::time_point{}); }
    HistoryClock::duration window() const { return window_; }

    // The target's pings in the window; `name` names it in the summary.
    kv::services::LatencySummary summary(PingRow row, std::string name) const;
    // The longest answer of the four rows in the window; 0 when none answered.
    long long longestAnswerMs() const;

  private:
    HistoryClock::duration window_;
    std::array<TargetHistory, 4> targets_;
    std::optional<HistoryClock::time_point> newest_;
};

// The summary as a row's line reads it: "last 10 min: answered 198 of 200, min / avg / max
// 12 / 15 / 48 ms"; without an answer only the counts; before any ping "no pings yet".
std::string historySummaryText(const kv::services::LatencySummary& summary, std::string_view lang);

// The label of the shared scale: "scale 0–50 ms".
std::string historyScaleText(long long scaleMs, std::string_view lang);

// The top of the scale the four sparklines share: the longest answer rounded up to 1, 2
// or 5 times a power of ten, 10 ms at least.
long long sharedScaleMs(long long longestAnswerMs);

}  // namespace kv::diagnostics_panel
