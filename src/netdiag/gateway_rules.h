#pragma once
// The default gateway: from the interface table (both platforms), and from `ipconfig`
// output (the Windows fallback).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/ip_address.h"
#include "platform/network_interface.h"

namespace kv::netdiag {

// Error codes of the gateway look-up.
inline constexpr std::string_view kNoGatewayOnAdapter = "adapter_has_no_gateway";
inline constexpr std::string_view kGatewayNotFound = "default_gateway_not_found";

Error adapterHasNoGateway();
Error defaultGatewayNotFound();

// The first IPv4 gateway of the interface holding `outbound` (platform::interfaceHolding):
// "default gateway not found" when none holds it, "adapter has no gateway" when it has
// no IPv4 gateway.
Result<IPAddress> gatewayOfHolder(const IPAddress& outbound,
                                  const std::vector<platform::NetworkInterface>& interfaces);

// True when the line holds one of the gateway labels `ipconfig` prints in English,
// Czech, Slovak, German, Polish, Hungarian, French, Spanish or Italian.
bool lineMatchesGateway(std::string_view line);

// The gateway line of the `ipconfig` block that holds `outbound`.
Result<IPAddress> gatewayFromIpconfig(std::string_view output, const IPAddress& outbound);

// The first path's address when it has one, else whatever the second path gives (the
// first path's result when there is no second path).
Result<IPAddress> combineGatewayPaths(Result<IPAddress> fromAPI,
                                      const std::function<Result<IPAddress>()>& fallback);

}  // namespace kv::netdiag
