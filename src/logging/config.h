#pragma once
// The logger's resolved settings and the parsers of its environment variables.

#include <string>
#include <string_view>
#include <vector>

#include "logging/level.h"

namespace kv::logging {

struct Config {
    kv::logging::Level Level = LevelInfo;  // most verbose level that is written
    std::string Format = "text";           // "json" (any case) for JSON lines
    std::string Output = "stdout";         // "file" (any case) for a log file
    std::string FilePath;                  // requested log file path, may be empty
    std::string ActualFilePath;            // file actually opened; empty for stdout
    bool IncludeStacktrace = true;
    std::vector<std::string> RedactKeys;
    std::string Service;
};

// Trims, lowers the case; "1", "y", "yes", "true" are true, every other text is false.
bool parseBool(std::string_view s);

// The variable's value, or `fallback` when it is unset or empty.
std::string getEnvDefault(std::string_view name, std::string_view fallback);

// Reads LOG_LEVEL, LOG_FORMAT, LOG_OUTPUT, LOG_FILE_PATH, LOG_INCLUDE_STACKTRACE and
// LOG_REDACT_KEYS. ActualFilePath stays empty: the sink is chosen afterwards.
Config configFromEnvironment(std::string service);

}  // namespace kv::logging
