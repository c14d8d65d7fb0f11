#pragma once
// File helpers of the decoding tests: files in a scratch folder, and golden outputs.

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/frame_builder.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace kv::discovery::testing {

using kv::testsupport::readFile;

// A file name in a scratch folder of its own, removed with the object.
class TempFile {
  public:
    explicit TempFile(const std::string& name) : path_(scratch_.str(name)) {}
    const std::string& path() const { return path_; }

  private:
    kv::testsupport::ScratchDir scratch_{"discovery"};
    std::string path_;
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The golden file's text. With JACKPROBE_UPDATE_GOLDEN=1 in the environment the file
// is rewritten with `actual` first.
std::string golden(const std::string& name, const std::string& actual);

}  // namespace kv::discovery::testing
