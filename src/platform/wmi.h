#pragma once
// WQL queries against the local WMI service, filling a list of row records by property
// name (see wmi_rows.h for how a row type lists its fields). Callable from any thread;
// calls run side by side, each within its time limit (wmi_limits.h). On platforms
// without WMI every query fails with "WMI is not available on this platform".

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "platform/wmi_rows.h"

namespace kv::platform {

// The system side: runs `wql` in namespace `ns` (empty: ROOT\CIMV2) on the local machine
// and reads the named properties of every returned object, in enumeration order, within
// kWmiQueryTimeLimit. A property an object lacks is left out of its map; a query that
// names a property its class lacks (refused by some Windows releases) is asked again
// without it.
Result<std::vector<WmiObject>> runWmiQuery(std::string_view wql, std::string_view ns,
                                           const std::vector<std::string>& properties);

// Runs `wql` and replaces `dest` with one record per returned object. Errors: WMI not
// reachable, a bad query, the time limit passed, a value that does not convert. A
// property the object lacks (the class has none of that name on this release, or the
// query left it out) reads as absent: the field keeps its zero value, the placeholder.
template <class Row>
Status queryWMI(std::string_view wql, std::vector<Row>& dest, std::string_view ns = {}) {
    Result<std::vector<WmiObject>> objects = runWmiQuery(wql, ns, wmiPropertyNames<Row>());
    if (!objects.ok()) {
        dest.clear();
        return objects.error();
    }
    return fillWmiRows(*objects, dest);
}

}  // namespace kv::platform
