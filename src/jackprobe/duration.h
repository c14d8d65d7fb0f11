#pragma once
// Durations of the command line: written as one or more decimal numbers (a fraction is
// allowed), each followed by a unit "h", "m", "s", "ms", "us" or "ns" ("65s", "3m",
// "1m30s", "1.5m"), and printed in a compact form ("1m10s", "0s", "1.5s", "100ms").

#include <chrono>
#include <string>
#include <string_view>

#include "common/error.h"

namespace jackprobe {

using Duration = std::chrono::nanoseconds;

// Reads a duration. A lone "0" is zero; every other number needs a unit. Errors name
// the text: `invalid duration "x"`, `missing unit in duration "1"`,
// `unknown unit "x" in duration "1x"`; a value beyond about 292 years is invalid.
kv::Result<Duration> parseDuration(std::string_view text);

// Compact text: hours, minutes and seconds without blanks ("1h0m5s", "1m10s", "5s"),
// a fraction of a second with its significant digits ("1.5s"), durations below one
// second in ms, us or ns ("100ms"), and "0s" for zero. Negative values start with "-".
std::string formatDuration(Duration d);

// Rounds to a multiple of `unit`, halves away from zero (2.5s to 3s, 2.4s to 2s).
Duration roundDuration(Duration d, Duration unit);

}  // namespace jackprobe
