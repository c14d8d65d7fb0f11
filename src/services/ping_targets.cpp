/*
 * Builds the ping targets by pairing names and hosts by position, so reordering
 * kInternetTargetNames without these rows would label a host with another's name.
 */
#include "services/ping_targets.h"

#include <string>

namespace kv::services {

std::array<kv::netdiag::PingTarget, 3> internetTargets() {
    return {{
        {std::string(kInternetTargetNames[0]), std::string(kMicrosoftHost)},
        {std::string(kInternetTargetNames[1]), "8.8.8.8"},
        {std::string(kInternetTargetNames[2]), "1.1.1.1"},
    }};
}

}  // namespace kv::services
