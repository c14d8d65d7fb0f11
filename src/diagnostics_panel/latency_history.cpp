/*
 * Keeps a bounded, time-ordered record of pings per target and derives summaries and a shared
 * scale from it. push turns a cycle into points, adds them to the rings and then trims the four
 * rings to the same window, so the rows cover the same span. The summary and the longest answer
 * are computed from the rings on each call. Nothing here locks, so use from several threads needs
 * a lock outside.
 */
#include "diagnostics_panel/latency_history.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "catalog/format_text.h"
#include "catalog/i18n.h"
#include "common/text.h"

namespace kv::diagnostics_panel {

// At least one slot, because the index arithmetic takes the remainder by the ring's size.
TargetHistory::TargetHistory(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {}

LatencyPoint& TargetHistory::slot(std::size_t i) {
    // With 4 slots and head_ at 3, point 2 lies in slot (3 + 2) % 4 = 1.
    return ring_[(head_ + i) % ring_.size()];
}

const LatencyPoint& TargetHistory::at(std::size_t i) const {
    return ring_[(head_ + i) % ring_.size()];
}

void TargetHistory::add(const LatencyPoint& point) {
    if (count_ == ring_.size()) {
        if (point.time < at(0).time) {
            return;
        }
        // Frees the slot the append below writes to: with 4 slots and head_ 0, head_ becomes 1 and
        // the new last point goes to (1 + 3) % 4 = 0.
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
    // Append, then move it back past every newer point: a late cycle lands in its place.
    std::size_t i = count_++;
    slot(i) = point;
    // Points at 10, 20 and 30 with 15 arriving end as 10, 15, 20, 30. The strict comparison keeps
    // points of equal time in order of arrival.
    while (i > 0 && slot(i - 1).time > slot(i).time) {
        std::swap(slot(i - 1), slot(i));
        --i;
    }
}

void TargetHistory::dropUpTo(HistoryClock::time_point cutoff) {
    // Time order lets the loop stop at the first point newer than the cutoff.
    while (count_ > 0 && at(0).time <= cutoff) {
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
}

std::vector<LatencyPoint> TargetHistory::points() const {
    std::vector<LatencyPoint> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) {
        out.push_back(at(i));
    }
    return out;
}

LatencyHistory::LatencyHistory(HistoryClock::duration window, std::size_t capacity)
    : window_(window),
      targets_{TargetHistory(capacity), TargetHistory(capacity), TargetHistory(capacity),
               TargetHistory(capacity)} {}

void LatencyHistory::push(const PingCycle& cycle) {
    if (newest_ && cycle.started <= *newest_ - window_) {
        return;  // older than the window: late beyond use
    }
    // The newest start never moves back, so a late cycle cannot reopen the window.
    if (!newest_ || cycle.started > *newest_) {
        newest_ = cycle.started;
    }
    for (std::size_t row = 0; row < targets_.size(); ++row) {
        // The row number indexes both the results and targets_, and is compared with PingRow, so
        // the three must keep the same order.
        if (row == rowGateway && !cycle.gateway) {
            continue;
        }
        const kv::netdiag::PingResult& result = cycle.results[row];
        targets_[row].add({cycle.started, result.Success,
                           result.Success ? static_cast<long long>(result.AvgRTT.count()) : 0});
    }
    // Also trims a gateway row that got no point in this cycle.
    for (TargetHistory& target : targets_) {
        target.dropUpTo(*newest_ - window_);
    }
}

kv::services::LatencySummary LatencyHistory::summary(PingRow row, std::string name) const {
    kv::services::LatencySummary s;
    s.name = std::move(name);
    const TargetHistory& points = targets_[row];
    long long sum = 0;
    // Starts at the largest value so that the first answer replaces it; without an answer it is
    // set to 0 below.
    s.minMs = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const LatencyPoint& p = points.at(i);
        ++s.total;
        if (!p.answered) {
            continue;
        }
        ++s.answered;
        sum += p.ms;
        s.minMs = std::min(s.minMs, p.ms);
        s.maxMs = std::max(s.maxMs, p.ms);
    }
    if (s.answered == 0) {
        s.minMs = 0;
    } else {
        // Divides by the answered pings: 10 ms, 20 ms and one lost ping average 15 ms.
        s.avgMs = sum / s.answered;
    }
    return s;
}

long long LatencyHistory::longestAnswerMs() const {
    long long longest = 0;
    for (const TargetHistory& points : targets_) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points.at(i).answered) {
                longest = std::max(longest, points.at(i).ms);
            }
        }
    }
    return longest;
}

std::string historySummaryText(const kv::services::LatencySummary& summary, std::string_view lang) {
    using kv::catalog::fillFormat;
    using kv::catalog::tr;
    // Must come before the next test, since a summary without pings has no answers either.
    if (summary.total == 0) {
        return tr(lang, "diag_history_empty");
    }
    if (summary.answered == 0) {
        return fillFormat(tr(lang, "diag_history_none_answered"), {decimal(summary.total)});
    }
    return fillFormat(tr(lang, "diag_history_summary"),
                      {decimal(summary.answered), decimal(summary.total), decimal(summary.minMs),
                       decimal(summary.avgMs), decimal(summary.maxMs)});
}

std::string historyScaleText(long long scaleMs, std::string_view lang) {
    return kv::catalog::fillFormat(kv::catalog::tr(lang, "diag_history_scale"), {decimal(scaleMs)});
}

long long sharedScaleMs(long long longestAnswerMs) {
    constexpr long long kSteps[] = {1, 2, 5};
    // Tries 10, 20, 50, 100, 200, 500 and so on: 48 gives 50, 230 gives 500, and 0 gives 10.
    for (long long power = 10;; power *= 10) {
        for (long long step : kSteps) {
            if (step * power >= longestAnswerMs) {
                return step * power;
            }
        }
        // Stops before the next round's products could overflow; an answer that long becomes its
        // own scale.
        if (power > std::numeric_limits<long long>::max() / 100) {
            return longestAnswerMs;
        }
    }
}

}  // namespace kv::diagnostics_panel
