#pragma once
// The hardware and network configuration window: a refresh button above one scrolling
// page with the processor, memory, storage and adapter sections. It is shown at once with
// a loading text; the four inventories load on a background thread and the sections
// replace the text when all have returned.

#include <QWidget>
#include <memory>
#include <string>

#include "logging/logger.h"
#include "services/inventories.h"

namespace kv::ui {

inline constexpr int kHwConfigWidth = 800;
inline constexpr int kHwConfigHeight = 700;

// Opens a new, independent window in `lang` and starts its first load from
// `inventories`. Every call opens one more window with a load of its own. The window
// deletes itself when closed; a load that finishes after that changes nothing. The loads
// share `logger`, so it stays while any of them runs.
QWidget* showHardwareConfigWindow(const std::string& lang,
                                  std::shared_ptr<kv::logging::Logger> logger,
                                  std::shared_ptr<kv::services::Inventories> inventories);

}  // namespace kv::ui
