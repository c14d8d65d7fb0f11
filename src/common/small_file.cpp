/*
 * Reads the file's start in one call, into a buffer allocated at the full limit.
 */
#include "common/small_file.h"

#include <fstream>

namespace kv {

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than `limit` sets eofbit and failbit, not badbit, so it still succeeds.
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace kv
