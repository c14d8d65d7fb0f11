#include "catalog/os_caption.h"

namespace kv::catalog {

// The line shows the Linux OS description, not a Windows version.
std::string_view osCaptionKey() {
    return "device_os_key";
}

std::string_view reportOsCaption() {
    return "Operating system";
}

}  // namespace kv::catalog
