/*
 * Builds the list of interface names from the platform's interface table and checks a requested
 * name against a list that the caller hands in.
 */
#include "jackprobe/interface_names.h"

#include <algorithm>

#include "platform/interfaces.h"

namespace jackprobe {

std::vector<std::string> interfaceNames() {
    std::vector<std::string> names;
    if (auto table = kv::platform::listNetworkInterfaces()) {
        for (const kv::platform::NetworkInterface& iface : *table) {
            names.push_back(iface.name);
        }
    }
    // A table that cannot be read and a table without entries look the same to the caller: an
    // empty vector.
    return names;
}

kv::Status checkInterfaceName(std::string_view name, const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        return {};
    }
    std::string list;
    for (const std::string& n : names) {
        // The separator is left out only while the list is empty, so "eth0" and "lo" give "eth0,
        // lo".
        list += (list.empty() ? "" : ", ") + n;
    }
    return kv::Error("unknown interface " + std::string(name) +
                     " (interfaces here: " + (list.empty() ? "none" : list) + ")");
}

}  // namespace jackprobe
