#pragma once
// Setting the process environment from tests, and a folder of their own.

#include <filesystem>
#include <optional>
#include <string>

namespace kv::config::testing {

// Sets (value) or removes (nullopt) an environment variable; the value is UTF-8.
void setEnv(const std::string& name, const std::optional<std::string>& value);
std::optional<std::string> getEnv(const std::string& name);

// The id of this process (for names of temporary folders).
unsigned processId();

// Sets a variable for the lifetime of the object and puts the old state back after.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value)
        : name_(std::move(name)), old_(getEnv(name_)) {
        setEnv(name_, value);
    }
    ~ScopedEnv() { setEnv(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A new empty folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to the file `name` in the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

// A path as UTF-8 text.
std::string utf8(const std::filesystem::path& p);

}  // namespace kv::config::testing
