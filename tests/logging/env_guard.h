#pragma once
// The logger tests' helpers: the variables the logger reads, changed for one test with
// the shared scoped environment change; the shared scratch folder and file reader; the
// check of the standard line prefix.

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace kv::logging::testing {

using testsupport::readFile;
using testsupport::ScratchDir;

// Changes variables for the length of a scope; every change is undone, the last first.
class EnvGuard {
  public:
    EnvGuard() = default;
    // Unsets every variable of `names`.
    explicit EnvGuard(std::span<const std::string_view> names);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void set(std::string_view name, std::string_view value);
    void unset(std::string_view name);

  private:
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> changes_;
};

// The logger's six variables and the folders it looks at.
inline constexpr std::array<std::string_view, 10> kLoggerVariables = {
    "LOG_LEVEL",       "LOG_FORMAT",  "LOG_OUTPUT",   "LOG_FILE_PATH", "LOG_INCLUDE_STACKTRACE",
    "LOG_REDACT_KEYS", "PROGRAMDATA", "LOCALAPPDATA", "USERPROFILE",   "HOME"};

// True when `line` starts with "YYYY/MM/DD HH:MM:SS ".
bool hasStandardLogPrefix(std::string_view line);

}  // namespace kv::logging::testing
