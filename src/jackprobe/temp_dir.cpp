/*
 * Makes the folder with the standard library alone: random names are tried until one is new, and
 * its permissions are then narrowed to the owner.
 */
#include "jackprobe/temp_dir.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace jackprobe {

kv::Result<std::string> makeTempDir(std::string_view prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        return kv::Error("temp directory: " + ec.message());
    }
    std::random_device random;
    std::string lastError;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const fs::path dir = base / (std::string(prefix) + std::to_string(random()));
        // For a folder that exists already this returns false with ec clear, so false alone leads
        // to another try, while false with ec set ends the search.
        if (fs::create_directory(dir, ec)) {
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
            return dir.string();
        }
        if (ec) {
            return kv::Error("mkdir " + dir.string() + ": " + ec.message());
        }
        // The name exists already: try another.
    }
    return kv::Error("mkdir " + (base / (std::string(prefix) + "*")).string() +
                     ": too many attempts");
}

}  // namespace jackprobe
