/*
 * Turns the LOG_* environment variables into a Config: each one is read as text with a default,
 * then parsed into a level, a flag or a list where the field needs it.
 */
#include "logging/config.h"

#include <utility>

#include "common/environment.h"
#include "common/text.h"

namespace kv::logging {

bool parseBool(std::string_view s) {
    const std::string v = asciiLower(trimSpace(s));
    return v == "1" || v == "y" || v == "yes" || v == "true";
}

std::string getEnvDefault(std::string_view name, std::string_view fallback) {
    std::string v = getEnv(name);
    if (v.empty()) {
        return std::string(fallback);
    }
    return v;
}

Config configFromEnvironment(std::string service) {
    Config cfg;
    cfg.Level = parseLevel(getEnvDefault("LOG_LEVEL", "info"));
    cfg.Format = getEnvDefault("LOG_FORMAT", "text");
    cfg.Output = getEnvDefault("LOG_OUTPUT", "stdout");
    cfg.FilePath = getEnvDefault("LOG_FILE_PATH", "");
    // The default goes through the same parser as a set value, so unset or empty means on, while
    // "on" itself is not among the accepted words and gives false.
    cfg.IncludeStacktrace = parseBool(getEnvDefault("LOG_INCLUDE_STACKTRACE", "true"));
    cfg.RedactKeys = splitAndTrim(getEnvDefault("LOG_REDACT_KEYS", ""));
    cfg.Service = std::move(service);
    return cfg;
}

}  // namespace kv::logging
