/*
 * Reads the user's folders from the environment on each call: HOME has no default, while an empty
 * TMPDIR gives /tmp.
 */
#include "common/environment.h"
#include "logging/paths.h"

namespace kv::logging {

PathStyle nativePathStyle() {
    return kUnixPaths;
}

std::optional<std::string> homeDir() {
    std::string home = getEnv("HOME");
    if (home.empty()) {
        return std::nullopt;
    }
    return home;
}

std::string tempDir() {
    std::string dir = getEnv("TMPDIR");
    return dir.empty() ? std::string("/tmp") : dir;
}

}  // namespace kv::logging
