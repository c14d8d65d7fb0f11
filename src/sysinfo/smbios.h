#pragma once
// The SMBIOS structure table (as Linux exposes it in /sys/firmware/dmi/tables/DMI):
// the memory arrays (type 16) and memory devices (type 17) that the memory inventory
// reads. Every length in the table is checked before use.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sysinfo/memory.h"

namespace kv::sysinfo {

struct SmbiosMemory {
    // Number of Memory Devices of the first physical memory array.
    std::optional<std::uint16_t> slots;
    // The installed devices (empty slots left out), in table order.
    std::vector<win32PhysicalMemory> modules;
    // The walk ended at a structure that did not fit or had no string terminator; the
    // structures before it were read.
    bool truncated = false;
};

SmbiosMemory readSmbiosMemory(std::span<const std::uint8_t> table);

}  // namespace kv::sysinfo
