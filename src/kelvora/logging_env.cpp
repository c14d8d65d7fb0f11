/*
 * Copies the logging settings into the process environment, so it must run before the logger is
 * created from there.
 */
#include "kelvora/logging_env.h"

#include "common/environment.h"

namespace kv::app {

void applyLoggingEnv(const kv::config::LoggingConfig& lc) {
    // An empty setting leaves the variable untouched, so a value inherited from the environment
    // still counts.
    auto setWhenGiven = [](const char* name, const std::string& value) {
        if (!value.empty()) {
            kv::setEnv(name, value);
        }
    };
    setWhenGiven("LOG_LEVEL", lc.Level);
    setWhenGiven("LOG_FORMAT", lc.Format);
    kv::setEnv("LOG_OUTPUT", lc.Output.empty() ? std::string("file") : lc.Output);
    setWhenGiven("LOG_FILE_PATH", lc.FilePath);
    setWhenGiven("LOG_INCLUDE_STACKTRACE", lc.IncludeStacktrace);
    setWhenGiven("LOG_REDACT_KEYS", lc.RedactKeys);
}

}  // namespace kv::app
