// The memory inventory on Linux: the SMBIOS tables that the kernel exposes (root only),
// else the total the kernel reports, with the reason the modules are missing.

#include <cerrno>
#include <cstring>

#include "sysinfo/linux_files.h"
#include "sysinfo/memory.h"
#include "sysinfo/smbios.h"

namespace kv::sysinfo {

namespace {

constexpr const char* kDmiTable = "/sys/firmware/dmi/tables/DMI";
// SMBIOS 2 tables hold at most 64 KiB; SMBIOS 3 tables are seldom larger. A longer
// file is read up to this bound and its cut end treated like any truncated table.
constexpr std::size_t kMaxTableBytes = 4u << 20;
constexpr const char* kMeminfo = "/proc/meminfo";
// /proc/meminfo is a few kB; MemTotal is its first line.
constexpr std::size_t kMaxMeminfoBytes = 64u << 10;

}  // namespace

Result<MemoryInfo> GetMemoryInfo() {
    errno = 0;
    std::optional<std::string> table = readFileLimited(kDmiTable, kMaxTableBytes);
    if (!table) {
        int err = errno != 0 ? errno : EIO;
        Error tables = Error::wrap("SMBIOS table read failed: %w",
                                   Error(std::string(kDmiTable) + ": " + std::strerror(err)));
        std::optional<std::string> meminfo = readFileLimited(kMeminfo, kMaxMeminfoBytes);
        std::optional<std::uint64_t> total =
            meminfo ? memTotalBytes(*meminfo) : std::optional<std::uint64_t>();
        if (!total) {
            return tables;
        }
        return memoryInfoWithoutModules(*total, tables.text());
    }
    SmbiosMemory memory = readSmbiosMemory(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(table->data()), table->size()));
    return memoryInfoFromRows(memory.modules, memory.slots);
}

}  // namespace kv::sysinfo
