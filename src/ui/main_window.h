#pragma once
// The main window: device and support cards with the configuration button on the left,
// the diagnostics card on the right, in a movable 40/60 split.

#include <QApplication>
#include <QWidget>
#include <memory>

#include "config/config.h"
#include "config/config_check.h"
#include "logging/logger.h"
#include "services/inventories.h"
#include "services/support_services.h"
#include "ui/diagnostics_panel.h"

namespace kv::ui {

inline constexpr int kMainWindowWidth = 920;
inline constexpr int kMainWindowHeight = 620;
inline constexpr double kDividerOffset = 0.4;

// Everything the window measures and asks the system through: this computer's, wired in
// the program's entry, or stand-ins handed in by tests.
struct WindowServices {
    // The diagnostics card's.
    PanelServices panel;
    // The support card's report and mail handler.
    kv::services::SupportServices support;
    // What the configuration button's windows load.
    std::shared_ptr<kv::services::Inventories> inventories;
};

// Builds the main window (not yet shown) for the configured language, with the
// application style sheet set. The cards measure through `services`. The support card
// says when the configuration was not loaded or some of its values were replaced
// (`configState`).
std::unique_ptr<QWidget> buildMainWindow(
    const kv::config::AppConfig& cfg, const std::shared_ptr<kv::logging::Logger>& logger,
    const WindowServices& services,
    kv::config::ConfigState configState = kv::config::ConfigState::Loaded);

// Logs "app_start", builds and shows the main window and runs the event loop until the
// last window is closed.
void Run(QApplication& app, const kv::config::AppConfig& cfg,
         const std::shared_ptr<kv::logging::Logger>& logger, const WindowServices& services,
         kv::config::ConfigState configState = kv::config::ConfigState::Loaded);

}  // namespace kv::ui
