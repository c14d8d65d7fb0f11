#pragma once
// An environment variable changed for the length of a scope: set or removed, and put
// back as it was (value or absence) when the object goes.

#include <optional>
#include <string>
#include <string_view>

namespace kv::testsupport {

class ScopedEnv {
  public:
    // Sets `name` to `value`, or removes it when `value` is empty (nullopt).
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // The value before this object changed it.
    const std::optional<std::string>& saved() const { return saved_; }

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// The search path with `folder` in front (Windows separators under Wine).
std::string pathWithFolderFirst(std::string_view folder);

}  // namespace kv::testsupport
