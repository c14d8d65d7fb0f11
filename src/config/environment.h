#pragma once
// Reading the process environment as UTF-8 text.

#include <string>
#include <string_view>

namespace kv::config {

// The value of the environment variable `name` as UTF-8; empty when it is not set.
std::string environmentValue(std::string_view name);

}  // namespace kv::config
