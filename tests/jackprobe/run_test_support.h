#pragma once
// Helpers of the whole-run tests: a scratch folder per test, files, environment.

#include <filesystem>
#include <optional>
#include <string>

namespace jackprobe::runtest {

// A fresh folder under the system's temporary directory, removed with the object.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& label);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// Sets an environment variable of this process (children inherit it).
void setEnv(const std::string& name, const std::string& value);

// Sets an environment variable while the object lives; then the old value, or none,
// is put back.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    // The value before this object set it.
    const std::optional<std::string>& saved() const { return saved_; }

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// The expected output in tests/jackprobe/run_golden.
std::string golden(const std::string& name);

// The two banner lines and the empty line after them.
std::string bannerBlock();

}  // namespace jackprobe::runtest
