#pragma once
// The calling thread's stack as text, one frame per line.

#include <string>

namespace kv::logging {

std::string currentStackTrace();

}  // namespace kv::logging
