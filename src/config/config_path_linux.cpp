// The computer-wide configuration file of Linux, where the package's manual page and the
// README tell the administrator to put it.
#include <sys/stat.h>

#include "config/config.h"

namespace kv::config {

std::string systemConfigPath() {
    return "/etc/kelvora/kelvora.ini";
}

bool isExistingFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace kv::config
