// Fuzzes the reading of /proc/net/route and the choice of an interface's default
// gateways: a row per line at most, and every gateway chosen is the set IPv4 gateway of
// one of that interface's default routes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "platform/linux_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    using namespace kv::platform;
    const std::string_view text = kv::fuzz::asText(data, size);
    const std::vector<RouteEntry> routes = parseProcNetRoute(text);
    FUZZ_CHECK(routes.size() <=
               static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    for (const RouteEntry& route : routes) {
        FUZZ_CHECK(!route.iface.empty() && kv::fuzz::contains(text, route.iface));
        FUZZ_CHECK(route.destination.is4() && route.gateway.is4());
        FUZZ_CHECK(route.prefixLength >= -1 && route.prefixLength <= 32);
        for (const IPAddress& gateway : defaultGatewaysOf(routes, route.iface)) {
            FUZZ_CHECK(gateway.is4());
            FUZZ_CHECK(std::any_of(routes.begin(), routes.end(), [&](const RouteEntry& r) {
                return r.iface == route.iface && r.gateway == gateway && r.prefixLength == 0;
            }));
        }
    }
    return 0;
}
