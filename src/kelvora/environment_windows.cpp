#include <cstdlib>

#include "kelvora/logging_env.h"

namespace kv::app {

// _putenv_s updates both the C runtime's copy and the process environment block, so
// getenv and GetEnvironmentVariable agree afterwards.
void setEnvironmentVariable(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}

}  // namespace kv::app
