#pragma once
// The live diagnostics card of the right pane. Its sections come later; the card and
// its title are in place.

#include <QWidget>
#include <string>

#include "config/config.h"
#include "logging/logger.h"

namespace kv::ui {

QWidget* NewDiagnosticsPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                             kv::logging::Logger& logger, QWidget* w);

}  // namespace kv::ui
