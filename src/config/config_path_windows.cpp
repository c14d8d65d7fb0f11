// The computer-wide configuration file of Windows, in the common application data folder
// (C:\ProgramData), which no installer update or removal touches.
#include <windows.h>

#include "common/environment.h"
#include "common/windows_text.h"
#include "config/config.h"

namespace kv::config {

std::string systemConfigPath() {
    std::string folder = kv::getEnv("PROGRAMDATA");
    if (folder.empty()) {
        return {};
    }
    if (folder.back() != '\\' && folder.back() != '/') {
        folder += '\\';
    }
    return folder + "Kelvora\\kelvora.ini";
}

bool isExistingFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(kv::toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace kv::config
