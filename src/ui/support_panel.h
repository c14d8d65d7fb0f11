#pragma once
// The support card: whom to contact. Its contacts and links come later; the card and
// its title are in place.

#include <QWidget>
#include <string>

#include "config/config.h"
#include "logging/logger.h"

namespace kv::ui {

QWidget* NewSupportPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                         kv::logging::Logger& logger, QWidget* parent);

}  // namespace kv::ui
