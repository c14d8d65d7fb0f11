#pragma once
// Severity of a log record: a smaller number is more severe.

#include <string>
#include <string_view>

namespace kv::logging {

enum Level : int { LevelError = 0, LevelWarn = 1, LevelInfo = 2, LevelDebug = 3 };

// The name written into records: "error", "warn", "info", "debug"; any other number
// gives "info".
std::string levelString(int level);

// Trims, lowers the case, then "debug", "warn"/"warning", "error"; everything else
// (including "info") is LevelInfo.
Level parseLevel(std::string_view v);

}  // namespace kv::logging
