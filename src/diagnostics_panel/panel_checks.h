#pragma once
// The panel's measurements as one list: which background task each runs on, whether the
// schedule repeats it, and what it does — measure, log what is logged where it measures,
// and hand the change of the panel's content to the UI thread. A new check is one more
// entry here; the widgets run every entry the same way.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics_panel/panel_content.h"
#include "logging/logger.h"
#include "services/background_tasks.h"
#include "services/network_operations.h"
#include "services/recent_latency.h"

namespace kv::diagnostics_panel {

// What the panel's background tasks share. Each task holds it, so it stays while any of
// them runs, also after the panel is gone.
struct CheckContext {
    std::shared_ptr<kv::services::NetworkOperations> ops;
    std::shared_ptr<kv::logging::Logger> logger;
    std::string lang;
    kv::sysinfo::IdentityInfo identity;
    std::vector<std::string> testHosts;
    PingLogGate pingLog;
    // Where each shown cycle's summaries go for the support report; none when empty.
    std::shared_ptr<kv::services::RecentLatency> recentLatency;
};

// A change of the panel's content, made on the UI thread.
using ContentChange = std::function<void(PanelModel&)>;
// Hands a change to the UI thread (dropped once the panel is gone).
using PostChange = std::function<void(ContentChange)>;

struct PanelCheck {
    kv::services::TaskKind kind;
    bool repeats;  // again on every tick of the schedule
    // False when the check has nothing to measure for this computer.
    bool (*applies)(const CheckContext& context);
    // The task's body, on a background thread; blocks for the measurement.
    void (*run)(CheckContext& context, const PostChange& post);
};

// Every check, in the order the first measurements start: the directory line, the network
// section, the ping cycle, the DNS check (once).
const std::vector<PanelCheck>& panelChecks();

}  // namespace kv::diagnostics_panel
