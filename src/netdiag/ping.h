#pragma once
// One run of the system's `ping` against one host, and the fixed list of Microsoft cloud
// sign-in endpoints that the identity probes ping.

#include <vector>

#include "netdiag/ping_records.h"

namespace kv::netdiag {

// Pings the host three times (2 s wait each) and reads the average response time.
// Blocks for the whole run; never fails other than through the result.
PingResult PingOnce(const PingTarget& target);

// "Microsoft Login", "Microsoft Authentication", "Azure AD SSO", in that order.
std::vector<PingTarget> AzureADEndpoints();

}  // namespace kv::netdiag
