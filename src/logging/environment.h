#pragma once
// Process environment variables, read and written as UTF-8 on every platform.

#include <string>
#include <string_view>

namespace kv::logging {

// The value, or empty text when the variable is unset.
std::string getEnv(std::string_view name);
void setEnv(std::string_view name, std::string_view value);
void unsetEnv(std::string_view name);

}  // namespace kv::logging
