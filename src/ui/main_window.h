#pragma once
// The main window: device and support cards with the configuration button on the left,
// the diagnostics card on the right, in a movable 40/60 split.

#include <QApplication>
#include <QWidget>
#include <memory>

#include "config/config.h"
#include "config/config_check.h"
#include "hwconfig/inventories.h"
#include "logging/logger.h"
#include "ui/diagnostics_panel.h"

namespace kv::ui {

inline constexpr int kMainWindowWidth = 920;
inline constexpr int kMainWindowHeight = 620;
inline constexpr double kDividerOffset = 0.4;

// Builds the main window (not yet shown) for the configured language, with the
// application style sheet set. The diagnostics card measures through `services`; the
// configuration button opens a configuration window over `inventories` (this machine's
// when empty). The support card says when the configuration was not loaded or some of
// its values were replaced (`configState`).
std::unique_ptr<QWidget> buildMainWindow(
    const kv::config::AppConfig& cfg, kv::logging::Logger& logger, const PanelServices& services,
    std::shared_ptr<kv::hwconfig::Inventories> inventories = nullptr,
    kv::config::ConfigState configState = kv::config::ConfigState::Loaded);

// Logs "app_start", builds and shows the main window and runs the event loop until the
// last window is closed.
void Run(QApplication& app, const kv::config::AppConfig& cfg, kv::logging::Logger& logger,
         const PanelServices& services,
         kv::config::ConfigState configState = kv::config::ConfigState::Loaded);

}  // namespace kv::ui
