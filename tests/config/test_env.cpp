/*
 * Gives each test its own directory, fills it with files byte for byte and deletes the whole tree
 * at the end.
 */
#include "config/test_env.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace kv::config::testing {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base /
                ("kv_config_test_" + std::to_string(processId()) + "_" + std::to_string(counter++));
        // Returns false if the directory already exists, and the loop then tries the next number.
        if (std::filesystem::create_directory(path_)) {
            return;
        }
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
    // Going through u8string makes the name UTF-8 on Windows too.
    const std::filesystem::path file =
        path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failed flush is also caught.
    if (!out) {
        throw std::runtime_error("cannot write test file " + utf8(file));
    }
    return file;
}

std::string utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace kv::config::testing
