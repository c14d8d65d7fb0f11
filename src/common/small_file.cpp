#include "common/small_file.h"

#include <algorithm>
#include <fstream>

namespace kv {

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Read in pieces: the text grows with what the file holds, never to `limit` up front.
    std::string text;
    char buffer[16384];
    while (text.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - text.size());
        in.read(buffer, static_cast<std::streamsize>(want));
        if (in.bad()) {
            return std::nullopt;
        }
        const auto got = static_cast<std::size_t>(in.gcount());
        text.append(buffer, got);
        if (got < want) {
            break;
        }
    }
    return text;
}

}  // namespace kv
