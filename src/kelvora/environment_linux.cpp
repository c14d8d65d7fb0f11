/*
 * Sets a process environment variable, replacing any value it already had.
 */
#include <cstdlib>

#include "kelvora/logging_env.h"

namespace kv::app {

void setEnvironmentVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace kv::app
