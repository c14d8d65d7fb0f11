#pragma once
// The process's standard log: one line on standard error, prefixed with the local date
// and time ("2026/02/24 10:44:48 "). Used before the logger exists and for the logger's
// own notes about its file.

#include <string>
#include <string_view>

#include "logging/console.h"

namespace kv::logging {

// "YYYY/MM/DD HH:MM:SS " + msg, with a line feed added unless msg ends with one.
std::string standardLogLine(std::string_view msg, const LocalDateTime& t);

// Writes standardLogLine(msg, now) to standard error in one write.
void standardLog(std::string_view msg);

}  // namespace kv::logging
