/*
 * Supplies the Windows wording of both captions as fixed strings.
 */
#include "catalog/os_caption.h"

namespace kv::catalog {

std::string_view osCaptionKey() {
    return "device_windows_key";
}

std::string_view reportOsCaption() {
    return "Windows version";
}

}  // namespace kv::catalog
