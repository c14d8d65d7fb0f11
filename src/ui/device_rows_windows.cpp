/*
 * Supplies the catalog key captioning the operating-system row on Windows.
 */
#include "ui/device_rows.h"

namespace kv::ui {

std::string_view osCaptionKey() {
    return "device_windows_key";
}

}  // namespace kv::ui
