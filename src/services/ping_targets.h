#pragma once
// The public hosts the program pings, shared by the diagnostics panel's ping cycle and
// the support report: the Microsoft web site, Google's and Cloudflare's public resolvers.

#include <array>
#include <string_view>

#include "netdiag/ping.h"

namespace kv::services {

// The public web site of Microsoft, the first target.
inline constexpr std::string_view kMicrosoftHost = "www.microsoft.com";

// The targets' names, in the order internetTargets() gives them.
inline constexpr std::array<std::string_view, 3> kInternetTargetNames = {"Microsoft", "Google",
                                                                         "Cloudflare"};

// Microsoft, Google ("8.8.8.8") and Cloudflare ("1.1.1.1"), in that order.
std::array<kv::netdiag::PingTarget, 3> internetTargets();

}  // namespace kv::services
