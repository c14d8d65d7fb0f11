/*
 * Turns the outcome of loading the configuration into two parallel accounts, lines for standard
 * error and records for the log. It writes neither itself: main prints the lines at once and logs
 * the records after the logger exists.
 */
#include "kelvora/config_report.h"

namespace kv::app {

namespace {

// The separator goes in only once there is text before it: "a" and "b" give "a, b", and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) {
            out += ", ";
        }
        out += item;
    }
    return out;
}

}  // namespace

ConfigReport configReport(const std::string& path, const Status& loaded,
                          const std::vector<kv::config::ConfigProblem>& problems,
                          const std::vector<std::string>& redactKeys) {
    ConfigReport report;
    // A failed load yields two lines but one record, and returns before problems is looked at.
    if (!loaded) {
        // The file's redact_keys were not read either: say what that means for the log.
        const std::string redaction =
            redactKeys.empty()
                ? "no keys are redacted"
                : "only the keys of LOG_REDACT_KEYS are redacted: " + joined(redactKeys);
        report.standardError.push_back("failed to load config: " + loaded.error().text());
        report.standardError.push_back("using the built-in defaults; " + redaction);
        report.records.push_back(
            {{"file", path}, {"error", loaded.error().text()}, {"redaction", redaction}});
        return report;
    }
    // Each problem adds one line and one record, in the order given; without problems the report
    // stays empty.
    for (const kv::config::ConfigProblem& problem : problems) {
        report.standardError.push_back("config: " + kv::config::problemText(problem));
        report.records.push_back({{"file", path},
                                  {"key", problem.key},
                                  {"value", problem.value},
                                  {"used", problem.used}});
    }
    return report;
}

}  // namespace kv::app
