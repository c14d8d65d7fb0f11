#pragma once
// File helpers of the decoding tests: temporary files and golden outputs.

#include <filesystem>
#include <string>
#include <vector>

#include "discovery/frame_builder.h"

namespace kv::discovery::testing {

// A file name in a temporary folder of this test run, removed with the object.
class TempFile {
  public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The golden file's text. With JACKPROBE_UPDATE_GOLDEN=1 in the environment the file
// is rewritten with `actual` first.
std::string golden(const std::string& name, const std::string& actual);

}  // namespace kv::discovery::testing
