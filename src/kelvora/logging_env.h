#pragma once
// Hands the logging section of the configuration to the logger, which reads its
// settings from the process environment.

#include "config/config.h"

namespace kv::app {

// Sets LOG_LEVEL, LOG_FORMAT, LOG_FILE_PATH, LOG_INCLUDE_STACKTRACE and LOG_REDACT_KEYS
// when their value is not empty, and LOG_OUTPUT always ("file" when empty). A set value
// replaces what the variable held before. Call it before any other thread starts (setenv
// beside a thread reading the environment is a race); the tools the program starts do
// not get these variables (platform/child_environment.h).
void applyLoggingEnv(const kv::config::LoggingConfig& lc);

}  // namespace kv::app
