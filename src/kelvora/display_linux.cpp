// A window on Linux needs an X11 or Wayland display, or a toolkit platform named
// explicitly (QT_QPA_PLATFORM or "-platform", such as offscreen).
#include "common/environment.h"
#include "kelvora/display.h"

namespace kv::app {

std::string noDisplayMessage(const std::vector<std::string_view>& args) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!kv::getEnv(name).empty()) {
            return {};
        }
    }
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-platform" || args[i] == "--platform") {
            return {};
        }
    }
    return "no display found: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen";
}

}  // namespace kv::app
