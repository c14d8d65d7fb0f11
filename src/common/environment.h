#pragma once
// Process environment variables, read and written as UTF-8 on every platform.

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The value, or empty text when the variable is unset.
std::string getEnv(std::string_view name);
// The value, or nothing when the variable is unset (an empty value is a value).
std::optional<std::string> lookupEnv(std::string_view name);
// Sets the variable for this process and the programs it starts.
void setEnv(std::string_view name, std::string_view value);
void unsetEnv(std::string_view name);

}  // namespace kv
