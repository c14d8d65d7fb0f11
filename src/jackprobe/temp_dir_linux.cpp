#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "jackprobe/temp_dir.h"

namespace jackprobe {

kv::Result<std::string> makeTempDir(std::string_view prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        return kv::Error("temp directory: " + ec.message());
    }
    // mkdtemp creates the folder with mode 0700 in one step, under a name nobody had.
    const std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        return kv::Error("mkdir " + pattern + ": " + std::strerror(errno));
    }
    return std::string(name.data());
}

}  // namespace jackprobe
