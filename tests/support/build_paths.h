#pragma once
// Paths of the build machine as the program under test sees them. The build passes
// absolute Linux paths; a Windows test binary running under Wine reaches that folder
// tree on drive Z:, with backslashes.

#include <string>

namespace kv::testsupport {

inline std::string nativePath(std::string path) {
#ifdef _WIN32
    if (!path.empty() && path.front() == '/') {
        for (char& c : path) {
            if (c == '/') {
                c = '\\';
            }
        }
        path.insert(0, "Z:");
    }
#endif
    return path;
}

}  // namespace kv::testsupport
