/*
 * Implements the environment helpers with the POSIX calls: an absent optional removes the
 * variable, an empty string leaves it set but empty, and reading keeps that distinction.
 */
#include <unistd.h>

#include <cstdlib>

#include "config/test_env.h"

namespace kv::config::testing {

void setEnv(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

std::optional<std::string> getEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v == nullptr ? std::nullopt : std::optional<std::string>(v);
}

unsigned processId() {
    return static_cast<unsigned>(::getpid());
}

}  // namespace kv::config::testing
