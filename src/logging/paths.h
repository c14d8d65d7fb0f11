#pragma once
// Log file locations and the path handling they need (clean, join, parent, base name)
// for both separator styles.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kv::logging {

struct PathStyle {
    char separator;
    bool windows;  // "\" and "/" both separate; drive letters and \\host\share prefixes
};

inline constexpr PathStyle kUnixPaths{'/', false};
inline constexpr PathStyle kWindowsPaths{'\\', true};

// The style of the platform this program runs on.
PathStyle nativePathStyle();
// The user's home folder, when the platform's lookup gives a non-empty path.
std::optional<std::string> homeDir();
// The platform's temporary folder.
std::string tempDir();

// Lexical clean-up: one separator between elements, "." elements dropped, ".."
// resolved where possible; an empty result is ".".
std::string cleanPath(std::string_view path, PathStyle style);
// Joins the non-empty parts with the separator and cleans the result; all empty gives "".
std::string joinPath(std::initializer_list<std::string_view> parts, PathStyle style);
// Everything but the last element, cleaned ("." when there is no folder part).
std::string dirName(std::string_view path, PathStyle style);
// The last element; never empty ("." for an empty path, the separator for a root).
std::string baseName(std::string_view path, PathStyle style);

// PROGRAMDATA\Kelvora\logs\app.log, or "kelvora.log" when PROGRAMDATA is empty.
std::string defaultLogFilePath();
// The per-user location of the log file named `name` ("kelvora.log" when empty):
// LOCALAPPDATA\Kelvora\logs, USERPROFILE\.kelvora\logs, home\.local\share\Kelvora\logs,
// else the temporary folder's Kelvora\logs; the first that applies.
std::string userProfileLogFilePath(std::string_view name);

}  // namespace kv::logging
