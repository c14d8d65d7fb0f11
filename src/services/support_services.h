#pragma once
// What the diagnostic report and the support e-mail ask the system for: the device facts,
// the network operations and the mail handler. The desktop program and `kelvora-cli
// report` hand in this computer's; tests hand in stand-ins.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "common/error.h"
#include "services/network_operations.h"
#include "services/recent_latency.h"
#include "sysinfo/device.h"

namespace kv::services {

struct SupportServices {
    std::function<std::pair<kv::sysinfo::DeviceInfo, Status>()> deviceInfo;
    std::shared_ptr<NetworkOperations> network;
    // Starts the system's handler for a mailto: address and does not wait for it.
    std::function<Status(const std::string& url)> startMailHandler;
    // The longest address that handler takes; a longer one is not handed to it.
    std::size_t mailHandlerUrlLimit = std::numeric_limits<std::size_t>::max();
    // What the window's ping monitor recorded, for the report's history section; empty
    // for a single run, which has no history.
    std::shared_ptr<const RecentLatency> recentLatency;
};

// This computer's device facts, `network` (this computer's operations when empty) and
// its mail handler.
SupportServices systemSupportServices(std::shared_ptr<NetworkOperations> network = nullptr);

}  // namespace kv::services
