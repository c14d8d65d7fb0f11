/*
 * Runs a ping cycle and derives from its results what the panel shows and the log records.
 * runPingCycle does the blocking work and fills a PingCycle; pingRows and pingCycleFields only
 * read that value, so the rows and the record describe the same measurements. Results are indexed
 * by PingRow with the gateway last, which lets the overall level leave out that slot when there
 * was nothing to ping. PingLogGate holds the only state kept between cycles.
 */
#include "diagnostics_panel/ping_monitor.h"

#include "catalog/format_text.h"
#include "catalog/i18n.h"
#include "common/text.h"

namespace kv::diagnostics_panel {

using kv::netdiag::PingResult;
using kv::netdiag::PingTarget;

namespace {

constexpr std::string_view kPending = "\u2026";

std::string gatewayRowName(const std::optional<PingTarget>& gateway) {
    return gateway ? kv::catalog::fillFormat("Gateway (%s)", {gateway->Host}) : "Gateway";
}

}  // namespace

PingTarget gatewayTarget(std::string_view address) {
    return {kv::catalog::fillFormat("GW (%s)", {address}), std::string(address)};
}

std::optional<PingTarget> gatewayTargetOf(const Result<kv::IPAddress>& gateway) {
    // A successful look-up may still carry an empty address, which would otherwise become a target
    // with no host.
    if (!gateway.ok() || gateway->empty()) {
        return std::nullopt;
    }
    return gatewayTarget(gateway->toString());
}

statusLevel rowLevel(const PingResult& result) {
    // Failure is tested before the time, since a failed ping with a small AvgRTT would otherwise
    // come out green.
    if (!result.Success) {
        return statusRed;
    }
    if (result.AvgRTT.count() < 50) {
        return statusGreen;
    }
    return result.AvgRTT.count() < 150 ? statusYellow : statusRed;
}

statusLevel overallPingLevel(std::span<const PingResult> pinged) {
    bool slow = false;
    for (const PingResult& result : pinged) {
        if (!result.Success) {
            return statusRed;
        }
        // The scan goes on after a slow answer, because a later failure still has to win. This
        // scale is milder than the row's: 60 ms is yellow in its row but leaves the cycle green,
        // and 150 ms is red in its row but makes the cycle yellow.
        slow = slow || result.AvgRTT.count() >= 150;
    }
    return slow ? statusYellow : statusGreen;
}

std::string rowText(const PingResult& result, std::string_view lang) {
    if (result.Success) {
        return kv::catalog::fillFormat("%d ms", {kv::decimal(result.AvgRTT.count())});
    }
    return kv::catalog::tr(lang, result.LastError ? "diag_ping_err" : "diag_ping_no_resp");
}

PingCycle runPingCycle(kv::services::NetworkOperations& ops) {
    PingCycle cycle;
    cycle.started = std::chrono::steady_clock::now();
    // Looked up in every cycle, so a gateway that appears, changes or vanishes shows in the next
    // one.
    cycle.gateway = gatewayTargetOf(ops.DefaultGatewayIP());
    const auto targets = kv::services::internetTargets();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        cycle.results[i] = ops.PingOnce(targets[i]);
    }
    // Counts the filled slots at the front of `results`. With no gateway only the internet targets
    // are judged; including the empty gateway result, which counts as failed, would make every
    // such cycle red. The gateway row itself still shows red.
    std::size_t pinged = targets.size();
    if (cycle.gateway) {
        cycle.results[rowGateway] = ops.PingOnce(*cycle.gateway);
        ++pinged;
    }
    cycle.level = overallPingLevel(std::span(cycle.results).first(pinged));
    return cycle;
}

std::array<PingRowView, 4> initialPingRows(const Result<kv::IPAddress>& gateway,
                                           std::string_view lang) {
    std::array<PingRowView, 4> rows;
    for (std::size_t i = 0; i < kv::services::kInternetTargetNames.size(); ++i) {
        rows[i] = {statusUnknown, std::string(kv::services::kInternetTargetNames[i]),
                   std::string(kPending)};
    }
    const std::optional<PingTarget> target = gatewayTargetOf(gateway);
    // Grey even when no gateway was found, whereas pingRows turns the same case red once a cycle
    // has finished.
    rows[rowGateway] = {
        statusUnknown, gatewayRowName(target),
        target ? std::string(kPending) : kv::catalog::tr(lang, "diag_ping_not_detected")};
    return rows;
}

std::array<PingRowView, 4> pingRows(const PingCycle& cycle, std::string_view lang) {
    std::array<PingRowView, 4> rows;
    for (std::size_t i = 0; i < kv::services::kInternetTargetNames.size(); ++i) {
        rows[i] = {rowLevel(cycle.results[i]), std::string(kv::services::kInternetTargetNames[i]),
                   rowText(cycle.results[i], lang)};
    }
    if (cycle.gateway) {
        rows[rowGateway] = {rowLevel(cycle.results[rowGateway]), gatewayRowName(cycle.gateway),
                            rowText(cycle.results[rowGateway], lang)};
    } else {
        rows[rowGateway] = {statusRed, gatewayRowName(std::nullopt),
                            kv::catalog::tr(lang, "diag_ping_not_detected")};
    }
    return rows;
}

std::string_view pingStatusWord(statusLevel level) {
    switch (level) {
        case statusGreen:
            return "good";
        case statusYellow:
            return "fair";
        // Covers red and also unknown, so a cycle without a level reads "bad".
        default:
            return "bad";
    }
}

kv::logging::Fields pingCycleFields(const PingCycle& cycle) {
    // gateway_success is false both for a failed ping and for no gateway; gateway_configured tells
    // the two apart.
    return {
        {"ping_status", pingStatusWord(cycle.level)},
        {"microsoft_success", cycle.results[rowMicrosoft].Success},
        {"google_success", cycle.results[rowGoogle].Success},
        {"cloudflare_success", cycle.results[rowCloudflare].Success},
        {"gateway_configured", cycle.gateway.has_value()},
        {"gateway_success", cycle.gateway.has_value() && cycle.results[rowGateway].Success},
    };
}

bool PingLogGate::logIfChanged(statusLevel level, const std::function<void()>& write) {
    std::lock_guard lock(mu_);
    // The levels green, green, yellow, green give three records. The flag makes sure the first
    // level is written even if it equals the initial statusUnknown.
    if (pingLevelLogged_ && level == lastLoggedPingLevel_) {
        return false;
    }
    pingLevelLogged_ = true;
    lastLoggedPingLevel_ = level;
    // Runs with mu_ held, so `write` must not call this gate again: the mutex is not recursive.
    // The level is already stored, so it counts as logged even if `write` throws.
    write();
    return true;
}

void logPingCycleIfChanged(const PingCycle& cycle, PingLogGate& gate, kv::logging::Logger& logger) {
    // Capturing by reference works because the gate calls the lambda before it returns; the fields
    // are built only when a record is written.
    gate.logIfChanged(cycle.level, [&] { logger.Info("ping_cycle", pingCycleFields(cycle)); });
}

}  // namespace kv::diagnostics_panel
