#include "ui/device_rows.h"

namespace kv::ui {

// The row shows the Linux OS description, not a Windows version.
std::string_view osCaptionKey() {
    return "device_os_key";
}

}  // namespace kv::ui
