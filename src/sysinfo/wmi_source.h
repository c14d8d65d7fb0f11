#pragma once
// The inventories take their WMI answers through a query function, so that the rules
// and joins over the rows run the same against the real service and against rows made
// by hand. `systemWmi()` is the machine's own WMI facility.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "platform/wmi.h"
#include "platform/wmi_rows.h"

namespace kv::sysinfo {

using WmiSource = std::function<Result<std::vector<platform::WmiObject>>(
    std::string_view wql, std::string_view ns, const std::vector<std::string>& properties)>;

inline WmiSource systemWmi() {
    return
        [](std::string_view wql, std::string_view ns, const std::vector<std::string>& properties) {
            return platform::runWmiQuery(wql, ns, properties);
        };
}

// As platform::queryWMI, through `source`.
template <class Row>
Status queryRows(const WmiSource& source, std::string_view wql, std::vector<Row>& dest,
                 std::string_view ns = {}) {
    Result<std::vector<platform::WmiObject>> objects =
        source(wql, ns, platform::wmiPropertyNames<Row>());
    if (!objects.ok()) {
        dest.clear();
        return objects.error();
    }
    return platform::fillWmiRows(*objects, dest);
}

}  // namespace kv::sysinfo
