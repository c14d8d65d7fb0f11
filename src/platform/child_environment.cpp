/*
 * Copies a list of "NAME=value" strings in order, leaving out those whose name is one of a fixed
 * set of logging settings.
 */
#include "platform/child_environment.h"

#include <array>

namespace kv::platform {

namespace {

constexpr std::array<std::string_view, 6> kLoggerSettings = {
    "LOG_LEVEL",      "LOG_FORMAT", "LOG_OUTPUT", "LOG_FILE_PATH", "LOG_INCLUDE_STACKTRACE",
    "LOG_REDACT_KEYS"};

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b, bool ignoreCase) {
    // Names must match in full, so "LOG_LEVEL_EXTRA" is not taken for "LOG_LEVEL".
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both sides are folded, for ASCII letters only; "log_level" matches just when
        // `ignoreCase` is set.
        if (ignoreCase ? upper(a[i]) != upper(b[i]) : a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isLoggerSetting(std::string_view entry, bool ignoreCase) {
    // The first "=" ends the name, so the value may contain more of them. An entry that begins
    // with "=" has an empty name, matches no setting and is kept, as is one with no "=".
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view name = entry.substr(0, equals);
    for (std::string_view setting : kLoggerSettings) {
        if (sameName(name, setting, ignoreCase)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& entries,
                                          bool ignoreCase) {
    std::vector<std::string> kept;
    kept.reserve(entries.size());
    for (const std::string& entry : entries) {
        if (!isLoggerSetting(entry, ignoreCase)) {
            kept.push_back(entry);
        }
    }
    return kept;
}

}  // namespace kv::platform
