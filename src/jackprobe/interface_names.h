#pragma once
// The network interfaces a capture may be asked to listen on ("-i NAME"): kernel names on
// Linux ("eth0"), the adapters' connection names on Windows ("Ethernet").

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace jackprobe {

// The names in the order of the system's interface table; none when it cannot be read.
std::vector<std::string> interfaceNames();

// Success when `name` is one of `names`; otherwise the error
// "unknown interface <name> (interfaces here: <a>, <b>)".
kv::Status checkInterfaceName(std::string_view name, const std::vector<std::string>& names);

}  // namespace jackprobe
