#pragma once
// The ping monitor: four targets (the Microsoft web site, Google's and Cloudflare's
// public resolvers, the default gateway) pinged one after the other in every cycle, the
// level of each row and of the whole cycle (two different scales), the rows' texts, and
// the "ping_cycle" record written only when the cycle's level changes.

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics_panel/status_level.h"
#include "logging/logger.h"
#include "services/network_operations.h"
#include "services/ping_targets.h"

namespace kv::diagnostics_panel {

// Rows in display and ping order: the internet targets (services/ping_targets.h) in
// their order, then the gateway.
enum PingRow { rowMicrosoft = 0, rowGoogle = 1, rowCloudflare = 2, rowGateway = 3 };

// The gateway's target: name "GW (<address>)", host the address text.
kv::netdiag::PingTarget gatewayTarget(std::string_view address);

// The gateway target of a gateway look-up; none on an error or without an address.
std::optional<kv::netdiag::PingTarget> gatewayTargetOf(const Result<kv::IPAddress>& gateway);

// Row scale: red on failure; green below 50 ms, yellow below 150 ms, red from 150 ms.
statusLevel rowLevel(const kv::netdiag::PingResult& result);

// Overall scale over the pinged targets, in order: the first failure makes it red; else
// yellow when one took 150 ms or more; else green.
statusLevel overallPingLevel(std::span<const kv::netdiag::PingResult> pinged);

// "<n> ms" on success; the catalog's "error" when the ping failed with an error, "no
// response" when it failed without one.
std::string rowText(const kv::netdiag::PingResult& result, std::string_view lang);

// One finished cycle: the four results (the gateway's is an empty failed result when the
// cycle found no gateway), the cycle's own gateway target and the overall level, and when
// the cycle started (it orders the cycles of the rows' history).
struct PingCycle {
    std::array<kv::netdiag::PingResult, 4> results;
    std::chrono::steady_clock::time_point started;
    std::optional<kv::netdiag::PingTarget> gateway;
    statusLevel level = statusUnknown;
};

// Looks for the gateway again, then pings Microsoft, Google, Cloudflare and the gateway
// (when found) one after the other. Blocks for the whole cycle.
PingCycle runPingCycle(kv::services::NetworkOperations& ops);

// What one row shows.
struct PingRowView {
    statusLevel level = statusUnknown;
    std::string name;
    std::string value;
};

// The rows before any cycle is shown: grey, "…", and the gateway row named after the
// gateway found at construction or showing "not detected".
std::array<PingRowView, 4> initialPingRows(const Result<kv::IPAddress>& gateway,
                                           std::string_view lang);

// The rows as a finished cycle shows them. Without a gateway the last row reads
// "Gateway", "not detected", red.
std::array<PingRowView, 4> pingRows(const PingCycle& cycle, std::string_view lang);

// "good", "fair" or "bad".
std::string_view pingStatusWord(statusLevel level);

// The fields of the "ping_cycle" record.
kv::logging::Fields pingCycleFields(const PingCycle& cycle);

// The logging decision shared by all cycles: compare with the last logged level and
// remember the new one, as one step under one lock, so that overlapping cycles never
// both log the same unchanged level.
class PingLogGate {
  public:
    // Calls `write` when `level` is to be logged (the first level, or one that differs
    // from the last logged one) and says whether it did. `write` runs under the lock, so
    // records reach the log in the order of the decisions.
    bool logIfChanged(statusLevel level, const std::function<void()>& write);

  private:
    std::mutex mu_;
    bool pingLevelLogged_ = false;
    statusLevel lastLoggedPingLevel_ = statusUnknown;
};

// Writes "ping_cycle" when the gate says so.
void logPingCycleIfChanged(const PingCycle& cycle, PingLogGate& gate, kv::logging::Logger& logger);

}  // namespace kv::diagnostics_panel
