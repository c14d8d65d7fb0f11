/*
 * Compares the loaded values with fixed word lists and collects the mismatches together with their
 * replacements; the configuration itself is not changed. configState then reduces the load result
 * and that list to one state, and problemText turns a single entry into a message.
 */
#include "config/config_check.h"

#include <initializer_list>
#include <string_view>

#include "common/text.h"

namespace kv::config {

namespace {

bool exactlyOneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
    for (std::string_view a : allowed) {
        if (value == a) {
            return true;
        }
    }
    return false;
}

// The allowed words must be given in lower case, since only the value is folded: " WARN " is
// compared as "warn".
bool oneOfAnyCase(std::string_view value, std::initializer_list<std::string_view> allowed) {
    const std::string lowered = asciiLower(trimSpace(value));
    return exactlyOneOf(lowered, allowed);
}

}  // namespace

std::vector<ConfigProblem> checkValues(const AppConfig& config) {
    std::vector<ConfigProblem> problems;
    auto check = [&](const char* key, const std::string& value, bool allowed, const char* used) {
        if (!value.empty() && !allowed) {
            problems.push_back({key, value, used});
        }
    };
    // The language is compared exactly, so "CS" is reported, while the logging words below may
    // differ in case and have blanks around them.
    check("[global] language", config.Language,
          exactlyOneOf(config.Language, {"en", "cs", "cz", "cs-CZ", "cs_CZ"}), "en");
    const LoggingConfig& logging = config.Logging;
    check("[logging] level", logging.Level,
          oneOfAnyCase(logging.Level, {"debug", "info", "warn", "warning", "error"}), "info");
    check("[logging] format", logging.Format, oneOfAnyCase(logging.Format, {"text", "json"}),
          "text");
    // The replacement differs from the default: an empty output becomes "file" in fromIni, but a
    // wrong word is reported as "stdout".
    check("[logging] output", logging.Output, oneOfAnyCase(logging.Output, {"file", "stdout"}),
          "stdout");
    return problems;
}

ConfigState configState(const Status& loaded, const std::vector<ConfigProblem>& problems) {
    // A failed load takes precedence, because the record then holds the defaults and the problem
    // list says nothing about the file.
    if (!loaded) {
        return ConfigState::NotLoaded;
    }
    return problems.empty() ? ConfigState::Loaded : ConfigState::ValuesReplaced;
}

std::string problemText(const ConfigProblem& problem) {
    // Quoting escapes control characters, so a value from the file cannot break the message into
    // several lines.
    return problem.key + " = " + quote(problem.value) + " is not allowed; using " +
           quote(problem.used);
}

}  // namespace kv::config
