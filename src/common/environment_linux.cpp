/*
 * Copies names and values into a std::string first, because the C environment calls need
 * null-terminated text, which a string_view may lack.
 */
#include <cstdlib>

#include "common/environment.h"

namespace kv {

std::string getEnv(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v == nullptr ? std::string() : std::string(v);
}

void setEnv(std::string_view name, std::string_view value) {
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

void unsetEnv(std::string_view name) {
    ::unsetenv(std::string(name).c_str());
}

}  // namespace kv
