/*
 * Converts levels to lower-case names and back; both directions fall back to info, so an unknown
 * number or a misspelt setting is not an error.
 */
#include "logging/level.h"

#include "common/text.h"

namespace kv::logging {

std::string levelString(int level) {
    switch (level) {
        case LevelError:
            return "error";
        case LevelWarn:
            return "warn";
        case LevelDebug:
            return "debug";
        default:
            return "info";
    }
}

Level parseLevel(std::string_view v) {
    const std::string s = asciiLower(trimSpace(v));
    if (s == "debug") {
        return LevelDebug;
    }
    // "warning" is accepted as input only: levelString writes the same level as "warn".
    if (s == "warn" || s == "warning") {
        return LevelWarn;
    }
    if (s == "error") {
        return LevelError;
    }
    return LevelInfo;
}

}  // namespace kv::logging
