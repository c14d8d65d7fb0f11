#pragma once
// The Linux storage inventory with its one choice: whether smartctl is asked for each
// disk (GetStorageInfo asks it when it is installed and permitted).

#include <string>

#include "sysinfo/storage.h"

namespace kv::sysinfo {

struct LinuxStorageOptions {
    bool smart = true;
    std::string smartctl = "smartctl";  // looked up on the search path
};

Result<StorageInfo> linuxStorageInfo(const LinuxStorageOptions& options);

}  // namespace kv::sysinfo
