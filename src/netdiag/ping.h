#pragma once
// One run of the system's `ping` against one host, and the fixed list of Microsoft cloud
// sign-in endpoints that the identity probes ping.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace kv::netdiag {

struct PingTarget {
    std::string Name;  // display name chosen by the caller; carried along only
    std::string Host;  // host name or address literal handed to `ping` unchanged
};

struct PingResult {
    PingTarget Target;
    std::chrono::milliseconds AvgRTT{0};  // whole milliseconds; zero unless Success
    bool Success = false;
    std::optional<Error> LastError;  // set exactly when Success is false
};

// Pings the host three times (2 s wait each) and reads the average response time.
// Blocks for the whole run; never fails other than through the result.
PingResult PingOnce(const PingTarget& target);

// "Microsoft Login", "Microsoft Authentication", "Azure AD SSO", in that order.
std::vector<PingTarget> AzureADEndpoints();

}  // namespace kv::netdiag
