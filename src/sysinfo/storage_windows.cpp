// The storage inventory on Windows: eight WMI queries in three namespaces.

#include "sysinfo/storage.h"

namespace kv::sysinfo {

Result<StorageInfo> GetStorageInfo() {
    return storageInfoFromWmi(systemWmi());
}

}  // namespace kv::sysinfo
