#pragma once
// The environment a started tool gets: this process's own, without the logger's
// settings. The desktop program hands its logging configuration to its logger through
// LOG_LEVEL, LOG_FORMAT, LOG_OUTPUT, LOG_FILE_PATH, LOG_INCLUDE_STACKTRACE and
// LOG_REDACT_KEYS; they concern this process only (a log file path or the keys it hides
// are nothing a system tool needs to see). Plain text, used and tested on every platform.

#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

// Whether the "NAME=value" entry is one of the logger's settings. Windows compares names
// without regard to case (`ignoreCase`), Linux exactly.
bool isLoggerSetting(std::string_view entry, bool ignoreCase);

// `entries` ("NAME=value", in order) without the logger's settings.
std::vector<std::string> childEnvironment(const std::vector<std::string>& entries, bool ignoreCase);

}  // namespace kv::platform
