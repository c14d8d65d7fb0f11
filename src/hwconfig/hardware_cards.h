#pragma once
// The processor, memory and disk cards of the configuration window: which rows appear,
// their labels in the chosen language and their values.

#include <cstdint>
#include <string>
#include <string_view>

#include "hwconfig/card_content.h"
#include "sysinfo/cpu.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"

namespace kv::hwconfig {

// "999 MHz" below 1000 MHz, from there on "3.60 GHz" (two decimals, an exact half to
// the even digit).
std::string formatClockSpeed(std::uint32_t mhz);

// Titled with the processor's name; the enabled-cores row only when that count is known
// and differs from the cores, the performance/efficiency row only on hybrid processors,
// the clock rows only for known clocks.
CardContent buildCPUCard(const sysinfo::CPUInfo& cpu, std::string_view lang);

// Titled with the total capacity, "used / total slots" below it; four slot rows, then a
// block per module whose optional rows appear only when known. When the modules are not
// known (MemoryInfo::ModulesUnavailable), the total row and a note saying that module
// details need the SMBIOS tables.
CardContent buildMemoryCard(const sysinfo::MemoryInfo& mem, std::string_view lang);

// Eleven rows for every disk, the S.M.A.R.T. block, and the volume block when the disk
// has volumes.
CardContent buildDiskCard(const sysinfo::DiskInfo& disk, std::string_view lang);

}  // namespace kv::hwconfig
