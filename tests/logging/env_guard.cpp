/*
 * Keeps environment changes as a stack of scoped objects, and matches log lines against a date and
 * time shape.
 */
#include "logging/env_guard.h"

#include <string>

namespace kv::logging::testing {

EnvGuard::EnvGuard(std::span<const std::string_view> names) {
    for (std::string_view n : names) {
        unset(n);
    }
}

EnvGuard::~EnvGuard() {
    // A vector promises no order of destruction. If one name was changed twice, undoing the older
    // change first would leave the wrong value.
    while (!changes_.empty()) {
        changes_.pop_back();
    }
}

void EnvGuard::set(std::string_view name, std::string_view value) {
    changes_.push_back(
        std::make_unique<testsupport::ScopedEnv>(std::string(name), std::string(value)));
}

void EnvGuard::unset(std::string_view name) {
    changes_.push_back(std::make_unique<testsupport::ScopedEnv>(std::string(name), std::nullopt));
}

bool hasStandardLogPrefix(std::string_view line) {
    static constexpr std::string_view kShape = "dddd/dd/dd dd:dd:dd ";
    if (line.size() < kShape.size()) {
        return false;
    }
    // Only digits and separators are compared, so month 99 passes.
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == 'd' ? (line[i] < '0' || line[i] > '9') : line[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace kv::logging::testing
