/*
 * Looks up a variable with getenv through a zero-terminated copy of the name.
 */
#include <cstdlib>

#include "config/environment.h"

namespace kv::config {

std::string environmentValue(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v == nullptr ? std::string() : std::string(v);
}

}  // namespace kv::config
