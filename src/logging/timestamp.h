#pragma once
// Record time stamps: UTC, RFC 3339 with up to nine fraction digits and "Z".

#include <chrono>
#include <functional>
#include <string>

namespace kv::logging {

using TimePoint = std::chrono::sys_time<std::chrono::nanoseconds>;
using Clock = std::function<TimePoint()>;

TimePoint systemNow();

// 2026-02-24T10:44:48.0123Z: trailing zeros of the fraction dropped, no fraction when
// it is zero.
std::string formatTimestamp(TimePoint t);

}  // namespace kv::logging
