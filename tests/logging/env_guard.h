#pragma once
// Test helpers: environment variables restored at scope end, and a scratch folder
// removed at scope end.

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::logging::testing {

// Remembers the variables it touches and puts their old values back on destruction.
class EnvGuard {
  public:
    EnvGuard() = default;
    // Unsets every variable of `names` (remembering their values).
    explicit EnvGuard(std::span<const std::string_view> names);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void set(std::string_view name, std::string_view value);
    void unset(std::string_view name);

  private:
    void remember(std::string_view name);
    std::vector<std::pair<std::string, std::string>> saved_;  // name, old value ("" = unset)
};

// The logger's six variables and the folders it looks at.
inline constexpr std::array<std::string_view, 10> kLoggerVariables = {
    "LOG_LEVEL",       "LOG_FORMAT",  "LOG_OUTPUT",   "LOG_FILE_PATH", "LOG_INCLUDE_STACKTRACE",
    "LOG_REDACT_KEYS", "PROGRAMDATA", "LOCALAPPDATA", "USERPROFILE",   "HOME"};

class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder (or a file below it) as UTF-8 text with the platform's separators.
    std::string str(std::string_view child = {}) const;
    // Creates a regular file below the folder and returns its text path.
    std::string makeFile(std::string_view name, std::string_view content = "x") const;

  private:
    std::filesystem::path path_;
};

// The whole file as bytes ("" when it cannot be read).
std::string readFile(const std::filesystem::path& p);

// True when `line` starts with "YYYY/MM/DD HH:MM:SS ".
bool hasStandardLogPrefix(std::string_view line);

}  // namespace kv::logging::testing
