#pragma once
// The projection of a WQL query ("SELECT a, b FROM Class WHERE ..."), taken apart and put
// back together without some of its properties. A Windows release whose class lacks a
// property refuses a query that names it; the query is then asked again without it, and
// the property reads as absent. Plain text, tested on every platform.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

struct WqlSelect {
    std::vector<std::string> properties;  // as written, in order; "*" for every property
    std::string className;
    std::string rest;  // what follows the class name, as written (" WHERE ...")
};

// Nothing when `wql` is not "SELECT <names> FROM <class>[ <rest>]" (keywords in any case).
std::optional<WqlSelect> parseWqlSelect(std::string_view wql);

// The query with only the properties in `keep` (in their original order); nothing when
// none of them is left.
std::optional<std::string> wqlSelecting(const WqlSelect& select,
                                        const std::vector<std::string>& keep);

}  // namespace kv::platform
