#pragma once
// The values of a loaded configuration that the program cannot use as written, and the
// state of the configuration as a whole, for the start-up messages and the window.

#include <string>
#include <vector>

#include "common/error.h"
#include "config/config.h"

namespace kv::config {

// One value of the file that is not used as written: where it is ("[logging] level"),
// what the file says, and what the program uses instead.
struct ConfigProblem {
    std::string key;
    std::string value;
    std::string used;

    bool operator==(const ConfigProblem&) const = default;
};

// The values that are not allowed, in the order of the file's sections:
// - [global] language: "en", or one of the Czech codes "cs", "cz", "cs-CZ", "cs_CZ";
//   anything else shows English ("en").
// - [logging] level: debug, info, warn, warning or error in any case; else "info".
// - [logging] format: text or json in any case; else "text".
// - [logging] output: file or stdout in any case; else the records go to "stdout".
// An empty value is not a problem: it means the default.
std::vector<ConfigProblem> checkValues(const AppConfig& config);

enum class ConfigState {
    Loaded,          // read, every value used as written
    ValuesReplaced,  // read, but some values were not allowed
    NotLoaded,       // missing, unreadable or refused: the built-in defaults
};

ConfigState configState(const Status& loaded, const std::vector<ConfigProblem>& problems);

// The standard-error line of a problem:
// [logging] level = "loud" is not allowed; using "info"
std::string problemText(const ConfigProblem& problem);

}  // namespace kv::config
