#pragma once
// The device card: host name, operating system, manufacturer, model and serial number,
// each with a copy button.

#include <QWidget>
#include <string>

#include "logging/logger.h"

namespace kv::ui {

// Reads the device facts on the calling thread, logs them as "device_info" and returns
// the card.
QWidget* NewDeviceInfoPanel(const std::string& lang, kv::logging::Logger& logger, QWidget* w);

}  // namespace kv::ui
