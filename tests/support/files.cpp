/*
 * Moves whole files between disk and strings in binary mode, so line ends stay untouched on
 * Windows too.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kv::testsupport {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so an error that shows only then is still caught below.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write test file " + path.string());
    }
}

}  // namespace kv::testsupport
