#pragma once
// The default gateway: from the adapter table (Windows), from `ipconfig` output (Windows
// fallback) and from /proc/net/route (Linux).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/ip_address.h"

namespace kv::netdiag {

// Error codes of the gateway look-up.
inline constexpr std::string_view kNoGatewayOnAdapter = "adapter_has_no_gateway";
inline constexpr std::string_view kGatewayNotFound = "default_gateway_not_found";

Error adapterHasNoGateway();
Error defaultGatewayNotFound();

// An adapter of the system's table: its unicast addresses and gateways in order.
struct AdapterAddresses {
    std::vector<IPAddress> unicast;
    std::vector<IPAddress> gateways;
};

// The first IPv4 gateway of the first adapter holding `outbound`.
Result<IPAddress> gatewayFromAdapters(const IPAddress& outbound,
                                      const std::vector<AdapterAddresses>& adapters);

// The gateway line of the `ipconfig` block that holds `outbound`.
Result<IPAddress> gatewayFromIpconfig(std::string_view output, const IPAddress& outbound);

// The first path's address when it has one, else whatever the second path gives.
Result<IPAddress> combineGatewayPaths(Result<IPAddress> fromAPI,
                                      const std::function<Result<IPAddress>()>& fallback);

// One row of /proc/net/route.
struct RouteEntry {
    std::string iface;
    IPAddress destination;
    IPAddress gateway;
    IPAddress mask;
    unsigned flags = 0;
    long metric = 0;
};

// Rows of /proc/net/route (the header line and malformed rows are skipped).
std::vector<RouteEntry> parseProcNetRoute(std::string_view text);

// The IPv4 gateway of the lowest-metric default route of `iface`.
Result<IPAddress> defaultGatewayOfInterface(const std::vector<RouteEntry>& routes,
                                            std::string_view iface);

}  // namespace kv::netdiag
