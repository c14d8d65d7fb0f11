#pragma once
// What the window's ping monitor saw over its last minutes, one summary per target, handed
// from the diagnostics card (which records every cycle) to the support report (which is
// prepared on a task of its own). A single run, `kelvora-cli report`, has none.

#include <mutex>
#include <string>
#include <vector>

namespace kv::services {

// One target's pings over the recorded span: how many were made, how many answered, and
// the shortest, average (truncated) and longest answer in whole milliseconds (all 0 when
// none answered).
struct LatencySummary {
    std::string name;  // "Microsoft", "Google", "Cloudflare", "Gateway"
    int total = 0;
    int answered = 0;
    long long minMs = 0;
    long long avgMs = 0;
    long long maxMs = 0;

    friend bool operator==(const LatencySummary&, const LatencySummary&) = default;
};

// The latest summaries, replaced as a whole after every recorded cycle. Safe to use from
// any thread.
class RecentLatency {
  public:
    void publish(std::vector<LatencySummary> summaries);
    // Empty until the first cycle was recorded.
    std::vector<LatencySummary> read() const;

  private:
    mutable std::mutex mu_;
    std::vector<LatencySummary> summaries_;
};

}  // namespace kv::services
