#pragma once
// The live diagnostics card of the right pane: the overall status banner, then the
// identity, network, ping and DNS sections. Measurements run on background tasks through
// the network operations it is given; every change of a widget is posted back to the UI
// thread.

#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

#include "config/config.h"
#include "logging/logger.h"
#include "services/background_tasks.h"
#include "services/network_operations.h"
#include "services/recent_latency.h"
#include "services/startup_facts.h"

namespace kv::ui {

// What the panel measures with and how often.
struct PanelServices {
    std::shared_ptr<kv::services::NetworkOperations> network;
    // The identity and gateway look-ups begun at process start; begun when the panel is
    // built when empty.
    std::shared_ptr<kv::services::StartupFacts> startup;
    std::chrono::milliseconds tickInterval{3000};
    int maxTasksPerKind = kv::services::BackgroundTasks::kDefaultMaxPerKind;
    // Where the ping rows' summaries go after every cycle, for the support report; none
    // when empty.
    std::shared_ptr<kv::services::RecentLatency> recentLatency;
};

// Builds the card on the UI thread. Waits for the identity and the gateway found at
// start; everything else runs in the background. The background tasks share `logger`,
// so it stays while any of them runs.
QWidget* NewDiagnosticsPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                             const std::shared_ptr<kv::logging::Logger>& logger, QWidget* w,
                             const PanelServices& services);

}  // namespace kv::ui
