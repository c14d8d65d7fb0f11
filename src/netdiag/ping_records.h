#pragma once
// The records of a ping: what to ping and what one run gave.

#include <chrono>
#include <optional>
#include <string>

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

}  // namespace kv::netdiag
