#pragma once
// The diagnostic report of the support e-mail (and of `kelvora-cli report`): device,
// identity, network, ping and DNS sections in plain English text with CR LF line ends,
// gathered one fact after another. Every probe goes through the services it is given,
// so tests hand in stand-ins.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"
#include "diagnostics_panel/network_operations.h"
#include "sysinfo/device.h"

namespace kv::support_card {

// What the report and the support e-mail ask the system for.
struct SupportServices {
    std::function<std::pair<kv::sysinfo::DeviceInfo, Status>()> deviceInfo;
    std::shared_ptr<kv::diagnostics_panel::NetworkOperations> network;
    // Starts the system's handler for a mailto: address and does not wait for it.
    std::function<Status(const std::string& url)> startMailHandler;
    // The longest address that handler takes; a longer one is not handed to it.
    std::size_t mailHandlerUrlLimit = std::numeric_limits<std::size_t>::max();
};

// This computer's device facts, `network` (this computer's operations when empty) and
// its mail handler.
SupportServices systemSupportServices(
    std::shared_ptr<kv::diagnostics_panel::NetworkOperations> network = nullptr);

// The caption of the operating system's line (catalog/os_caption.h): "Windows version" on
// Windows, "Operating system" elsewhere, where the value is the OS description.
extern const std::string_view kOsVersionCaption;

// The report. `lang` does not change it: support reads English. Blocks for every probe
// in turn (pings included), so it runs off the UI thread. `osCaption` names the
// operating system's line.
std::string generateSupportEmailBody(std::string_view lang, const SupportServices& services,
                                     std::string_view osCaption = kOsVersionCaption);

}  // namespace kv::support_card
