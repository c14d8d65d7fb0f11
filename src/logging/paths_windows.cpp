/*
 * Supplies the backslash path style, the profile folder and the temporary folder.
 */
#include <windows.h>

#include "common/environment.h"
#include "logging/paths.h"
#include "common/windows_text.h"

namespace kv::logging {

PathStyle nativePathStyle() {
    return kWindowsPaths;
}

// The user's home on Windows is the profile folder.
std::optional<std::string> homeDir() {
    std::string home = getEnv("USERPROFILE");
    if (home.empty()) {
        return std::nullopt;
    }
    return home;
}

std::string tempDir() {
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    // A result above MAX_PATH is the size needed and buf holds no path, so it is handled like the
    // failure value 0.
    if (n == 0 || n > MAX_PATH) {
        return "C:\\Windows\\Temp";
    }
    while (n > 3 && buf[n - 1] == L'\\') {
        --n;
    }
    return fromWide(std::wstring_view(buf, n));
}

}  // namespace kv::logging
