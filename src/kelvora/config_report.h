#pragma once
// What start-up says about the configuration it loaded: lines for standard error and
// "config_error" records for the log, for a file that did not load (the defaults are
// used, and nothing the file asked to redact is redacted) and for values that are not
// allowed (each with what is used instead).

#include <string>
#include <vector>

#include "common/error.h"
#include "config/config_check.h"
#include "logging/value.h"

namespace kv::app {

struct ConfigReport {
    std::vector<std::string> standardError;    // in order
    std::vector<kv::logging::Fields> records;  // fields of one "config_error" record each
};

// `path`: the file read; `loaded`: the load's outcome; `problems`: checkValues of the
// loaded record; `redactKeys`: the keys the logger masks (with the defaults, only those
// of LOG_REDACT_KEYS from the environment).
ConfigReport configReport(const std::string& path, const Status& loaded,
                          const std::vector<kv::config::ConfigProblem>& problems,
                          const std::vector<std::string>& redactKeys);

}  // namespace kv::app
