/*
 * Supplies the bodies behind the list of checks and the list itself. Each body measures through
 * `ops` on the thread that calls it, then posts a lambda that changes the PanelModel. The lambdas
 * capture results and shared pointers by value, because they may run after the body has returned.
 */
#include "diagnostics_panel/panel_checks.h"

#include <optional>

namespace kv::diagnostics_panel {

namespace {

using kv::services::TaskKind;

bool always(const CheckContext&) {
    return true;
}

bool computerIsJoined(const CheckContext& context) {
    return directoryProbeFor(context.identity) != DirectoryProbe::None;
}

void probeDirectoryLine(CheckContext& context, const PostChange& post) {
    std::optional<DirectoryProbeResult> result = probeDirectory(*context.ops, context.identity);
    // Without a result nothing is posted, so the directory line keeps the text it had.
    if (result) {
        post([r = *result](PanelModel& model) { model.showDirectory(r); });
    }
}

void readNetworkSection(CheckContext& context, const PostChange& post) {
    NetworkSnapshot snapshot = readNetwork(*context.ops);
    context.logger->Info("network_info", networkInfoFields(snapshot));
    post([snapshot](PanelModel& model) { model.showNetwork(snapshot); });
}

// The cycle is shown first, and what the rows' history now says handed on to the report;
// the record follows when the level changed.
void runPingRows(CheckContext& context, const PostChange& post) {
    PingCycle cycle = runPingCycle(*context.ops);
    // Publishing must follow showPingCycle, which adds this cycle to the history; the other way
    // round the report would lag one cycle behind and get an empty list after the first.
    post([cycle, recent = context.recentLatency](PanelModel& model) {
        model.showPingCycle(cycle);
        if (recent) {
            recent->publish(model.latencySummaries());
        }
    });
    logPingCycleIfChanged(cycle, context.pingLog, *context.logger);
}

// The check is logged once it is shown.
void checkDns(CheckContext& context, const PostChange& post) {
    DnsCheck check = runDnsCheck(*context.ops, context.testHosts);
    // Logging inside the change means that a dropped change leaves no "dns_check" record, unlike
    // "network_info", which is written before posting.
    post([check, logger = context.logger](PanelModel& model) {
        model.showDns(check);
        logger->Info("dns_check", dnsCheckFields(check));
    });
}

}  // namespace

const std::vector<PanelCheck>& panelChecks() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::vector<PanelCheck> checks = {
        {TaskKind::Directory, true, computerIsJoined, probeDirectoryLine},
        {TaskKind::Network, true, always, readNetworkSection},
        {TaskKind::Ping, true, always, runPingRows},
        {TaskKind::Dns, false, always, checkDns},
    };
    return checks;
}

}  // namespace kv::diagnostics_panel
