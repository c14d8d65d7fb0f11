/*
 * Cleans, joins and splits paths, and builds log file locations from them. A PathStyle selects the
 * separator and volume rules, so Windows paths can be worked on anywhere. cleanPath does the
 * central work: joinPath and dirName pass their text through it, and volumeNameLength marks off
 * the drive or share that ".." must not remove. These functions work on the text alone and never
 * look at the disk, so ".." is resolved without regard to symbolic links.
 */
#include "logging/paths.h"

#include <utility>

#include "common/environment.h"

namespace kv::logging {

namespace {

bool isSeparator(char c, PathStyle style) {
    return c == '/' || (style.windows && c == '\\');
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of the volume prefix: "C:" or "\\host\share" on Windows, nothing elsewhere.
std::size_t volumeNameLength(std::string_view path, PathStyle style) {
    if (!style.windows) {
        return 0;
    }
    if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) {
        return 2;
    }
    // Two separators start a share only when a host name follows. A '.' there is excluded, so a
    // device path such as "\\.\pipe" has no volume.
    if (path.size() >= 3 && isSeparator(path[0], style) && isSeparator(path[1], style) &&
        !isSeparator(path[2], style) && path[2] != '.') {
        // \\host\share: the host, one separator, the share.
        std::size_t i = 2;
        while (i < path.size() && !isSeparator(path[i], style)) {
            ++i;
        }
        // A host without a share is no volume; length 0 leaves it to be handled as an ordinary
        // rooted path.
        if (i >= path.size()) {
            return 0;
        }
        ++i;
        if (i >= path.size() || isSeparator(path[i], style)) {
            return 0;
        }
        while (i < path.size() && !isSeparator(path[i], style)) {
            ++i;
        }
        // For "\\host\share\logs" this is 12, the index of the separator after the share.
        return i;
    }
    return 0;
}

std::string withSeparator(std::string s, PathStyle style) {
    // Elsewhere a backslash is an ordinary character in a file name, so the text stays as it is.
    if (style.windows) {
        for (char& c : s) {
            if (c == '/') {
                c = '\\';
            }
        }
    }
    return s;
}

}  // namespace

// Reads the path from left to right and builds the result in out: repeated separators and "." are
// skipped, ".." removes the last element, other names are copied. "/a/./b/../c" grows to "/a/b",
// shrinks to "/a" and ends as "/a/c".
std::string cleanPath(std::string_view path, PathStyle style) {
    const std::size_t volLen = volumeNameLength(path, style);
    const std::string_view volume = path.substr(0, volLen);
    const std::string_view rest = path.substr(volLen);
    if (rest.empty()) {
        // A share alone is already complete. A bare "C:" becomes "C:.", the current folder of that
        // drive and not its root, and an empty path becomes ".".
        if (volLen > 1 && isSeparator(path[0], style) && isSeparator(path[1], style)) {
            return withSeparator(std::string(path), style);
        }
        std::string dot(path);
        dot += '.';
        return dot;
    }
    const bool rooted = isSeparator(rest[0], style);
    std::string out;
    std::size_t dotdot = 0;  // out[0:dotdot] cannot be backtracked past
    if (rooted) {
        out += style.separator;
        // Protects the root separator, so "/.." stays "/".
        dotdot = 1;
    }
    std::size_t r = rooted ? 1 : 0;
    const std::size_t n = rest.size();
    while (r < n) {
        if (isSeparator(rest[r], style)) {
            ++r;
        } else if (rest[r] == '.' && (r + 1 == n || isSeparator(rest[r + 1], style))) {
            ++r;
        } else if (rest[r] == '.' && r + 1 < n && rest[r + 1] == '.' &&
                   (r + 2 == n || isSeparator(rest[r + 2], style))) {
            r += 2;
            // Cuts back to the separator before the last element and drops it too: "a/b" becomes
            // "a", and "a" becomes empty.
            if (out.size() > dotdot) {
                std::size_t w = out.size() - 1;
                while (w > dotdot && !isSeparator(out[w], style)) {
                    --w;
                }
                out.resize(w);
            } else if (!rooted) {
                // With nothing left to remove, a relative path keeps its "..", and dotdot moves
                // past it so that a later ".." cannot cancel it: "a/../../b" gives "../b". In a
                // rooted path it is simply dropped.
                if (!out.empty()) {
                    out += style.separator;
                }
                out += "..";
                dotdot = out.size();
            }
        } else {
            // A rooted result of length 1 is just the root separator and needs no second one.
            if ((rooted && out.size() != 1) || (!rooted && !out.empty())) {
                out += style.separator;
            }
            while (r < n && !isSeparator(rest[r], style)) {
                out += rest[r];
                ++r;
            }
        }
    }
    if (out.empty()) {
        out.push_back('.');  // assigning a literal here trips GCC 12's -Wrestrict at -O3
    }
    out.insert(0, volume);
    return withSeparator(std::move(out), style);
}

std::string joinPath(std::initializer_list<std::string_view> parts, PathStyle style) {
    std::string joined;
    bool any = false;
    for (std::string_view part : parts) {
        // An empty first part would otherwise put a separator in front and make a relative path
        // rooted: "" and "a" give "a", not "/a".
        if (part.empty()) {
            continue;
        }
        if (any) {
            joined += style.separator;
        }
        joined += part;
        any = true;
    }
    if (!any) {
        // Returned early because cleanPath would turn the empty text into ".".
        return {};
    }
    return cleanPath(joined, style);
}

// Keeps the text up to the last separator and cleans it: "/a/b.log" gives "/a" and "b.log" gives
// ".". A trailing separator counts, so "/a/b/" gives "/a/b".
std::string dirName(std::string_view path, PathStyle style) {
    const std::size_t volLen = volumeNameLength(path, style);
    std::size_t i = path.size();
    while (i > volLen && !isSeparator(path[i - 1], style)) {
        --i;
    }
    const std::string dir = cleanPath(path.substr(volLen, i - volLen), style);
    // Only a share has a volume longer than 2; it is returned without the dot, as its own parent.
    if (dir == "." && volLen > 2) {
        return std::string(path.substr(0, volLen));
    }
    return std::string(path.substr(0, volLen)) + dir;
}

std::string baseName(std::string_view path, PathStyle style) {
    if (path.empty()) {
        return ".";
    }
    // Trailing separators go first, so "a/b/" gives "b". A path with nothing left after that, such
    // as "/" or "C:\", gives a single separator.
    while (!path.empty() && isSeparator(path.back(), style)) {
        path.remove_suffix(1);
    }
    path = path.substr(volumeNameLength(path, style));
    std::size_t i = path.size();
    while (i > 0 && !isSeparator(path[i - 1], style)) {
        --i;
    }
    path = path.substr(i);
    if (path.empty()) {
        return std::string(1, style.separator);
    }
    return std::string(path);
}

std::string defaultLogFilePath() {
    const std::string programData = getEnv("PROGRAMDATA");
    // The fallback is a bare file name, so it lies in the process's working directory.
    if (programData.empty()) {
        return "kelvora.log";
    }
    return joinPath({programData, "Kelvora", "logs", "app.log"}, nativePathStyle());
}

std::string userProfileLogFilePath(std::string_view name) {
    const std::string file = name.empty() ? std::string("kelvora.log") : std::string(name);
    const PathStyle style = nativePathStyle();
    // The first location that is not empty wins, from the most specific to the temporary folder,
    // which needs no user profile.
    if (const std::string v = getEnv("LOCALAPPDATA"); !v.empty()) {
        return joinPath({v, "Kelvora", "logs", file}, style);
    }
    if (const std::string v = getEnv("USERPROFILE"); !v.empty()) {
        return joinPath({v, ".kelvora", "logs", file}, style);
    }
    if (const auto home = homeDir(); home && !home->empty()) {
        return joinPath({*home, ".local", "share", "Kelvora", "logs", file}, style);
    }
    return joinPath({tempDir(), "Kelvora", "logs", file}, style);
}

}  // namespace kv::logging
