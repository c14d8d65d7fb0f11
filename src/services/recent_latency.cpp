/*
 * Keeps the latest summaries behind one mutex: publish replaces the whole list and read copies it
 * under the lock, so a reader never sees a half-replaced list.
 */
#include "services/recent_latency.h"

namespace kv::services {

void RecentLatency::publish(std::vector<LatencySummary> summaries) {
    std::lock_guard lock(mu_);
    summaries_ = std::move(summaries);
}

std::vector<LatencySummary> RecentLatency::read() const {
    std::lock_guard lock(mu_);
    return summaries_;
}

}  // namespace kv::services
