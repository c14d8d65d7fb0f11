// There is no WMI on Linux: every query reports so, and callers fall back to their
// placeholders or to the Linux sources of the same facts.

#include "platform/wmi.h"

namespace kv::platform {

Result<std::vector<WmiObject>> runWmiQuery(std::string_view, std::string_view,
                                           const std::vector<std::string>&) {
    return Error("WMI is not available on this platform");
}

}  // namespace kv::platform
