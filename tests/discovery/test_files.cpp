/*
 * Writes octet vectors to files and supplies golden texts, which can be rewritten from the actual
 * output before they are read.
 */
#include "discovery/test_files.h"

#include <cstdlib>
#include <string_view>

namespace kv::discovery::testing {

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    kv::testsupport::writeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string golden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(DISCOVERY_GOLDEN_DIR) + "/" + name;
    const char* update = std::getenv("JACKPROBE_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites; the caller then compares `actual` with what was just
    // stored.
    if (update != nullptr && std::string(update) == "1") {
        kv::testsupport::writeFile(path, actual);
    }
    return readFile(path);
}

}  // namespace kv::discovery::testing
