#pragma once
// How long one WMI query may take, and how its enumeration keeps to that: every wait for
// the next object is for the time left, so a provider that never answers ends its own
// query with an error at the limit instead of holding the caller (and, with it, every
// other section) without end. Neutral, so that the waiting is tested on every platform.

#include <chrono>
#include <functional>
#include <string_view>

#include "common/error.h"

namespace kv::platform {

// 15 seconds for one query, from the connection to its last object. A query of the
// local service answers in well under a second once the service runs; the first one
// after start-up loads the service and its provider, which takes a few seconds on a slow
// disk (the storage and S.M.A.R.T. providers are the slowest). Fifteen seconds leaves
// several times that, and stays short enough that a hung provider shows as an error in
// its own section while the window is still being looked at.
inline constexpr std::chrono::milliseconds kWmiQueryTimeLimit{15000};

// Error code of a query that passed its limit.
inline constexpr std::string_view kWmiTimeLimitPassed = "wmi_time_limit_passed";

// What one wait for the next object gave.
enum class WmiNext {
    Object,    // one object, already taken in by the callback
    End,       // no more objects
    TimedOut,  // nothing within the wait
};

// Calls `next` with the time left until `deadline` until it reports the end. Error
// "wmi: time limit of 15s passed" (code kWmiTimeLimitPassed, the limit as given) when the
// deadline comes first; an error of `next` is returned as it is.
Status enumerateUntil(std::chrono::steady_clock::time_point deadline,
                      std::chrono::milliseconds limit,
                      const std::function<Result<WmiNext>(std::chrono::milliseconds wait)>& next);

}  // namespace kv::platform
