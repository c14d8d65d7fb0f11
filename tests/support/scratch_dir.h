#pragma once
// A new empty folder under the system's temporary folder, named after this process and
// a counter, removed with everything in it when the object goes.

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::testsupport {

class ScratchDir {
  public:
    explicit ScratchDir(std::string_view label = "test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder, or `name` inside it, as UTF-8 text with the platform's separators.
    std::string str(std::string_view name = {}) const;
    // Writes `bytes` to the file `name` (folders on the way are made) and returns its
    // text path.
    std::string write(std::string_view name, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

// A path as UTF-8 text, and UTF-8 text as a path.
std::string utf8(const std::filesystem::path& p);
std::filesystem::path fromUtf8(std::string_view text);

}  // namespace kv::testsupport
