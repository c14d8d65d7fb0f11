// The processor inventory on Linux: /proc/cpuinfo, the sysfs topology of every logical
// processor, cpufreq for the clocks, CPU capacities and the kernel's hybrid core types.

#include <dirent.h>

#include <charconv>
#include <string>

#include "common/text.h"
#include "sysinfo/cpu.h"
#include "sysinfo/linux_files.h"

namespace kv::sysinfo {

namespace {

// Collects the raw processor facts from procfs and sysfs and leaves their interpretation to
// cpuInfoFromLinuxFacts. The cpuN folders give the ids, each id is read into one LinuxLogicalCpu,
// and the two hybrid type lists are added last. Only an unreadable /proc/cpuinfo makes the
// inventory fail; optional facts that cannot be read stay empty, and the shared rules choose a
// fallback.
constexpr const char* kCpuRoot = "/sys/devices/system/cpu/";
constexpr std::size_t kMaxCpuinfoBytes = 8u << 20;
constexpr std::size_t kMaxCpus = 8192;

std::optional<std::uint32_t> readU32(const std::string& path) {
    std::optional<std::uint64_t> v = readUnsigned(path);
    // A value too large for 32 bits is treated as absent instead of being cut down to a wrong
    // number.
    if (!v || *v > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*v);
}

// The ids of the cpuN folders, in the order the folder lists them.
std::vector<std::uint32_t> cpuIds() {
    std::vector<std::uint32_t> ids;
    DIR* dir = ::opendir(kCpuRoot);
    if (dir == nullptr) {
        // Without the folder the inventory still goes on, with name and maker from /proc/cpuinfo
        // but core counts of 0.
        return ids;
    }
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with("cpu") || name.size() == 3 || ids.size() >= kMaxCpus) {
            continue;
        }
        std::uint32_t id = 0;
        auto [ptr, ec] = std::from_chars(name.data() + 3, name.data() + name.size(), id);
        // The rest of the name must be all digits, which keeps out neighbours such as "cpufreq"
        // and "cpuidle".
        if (ec == std::errc() && ptr == name.data() + name.size()) {
            ids.push_back(id);
        }
    }
    ::closedir(dir);
    return ids;
}

LinuxLogicalCpu logicalCpu(std::uint32_t id) {
    std::string base = kCpuRoot + std::string("cpu") + std::to_string(id) + "/";
    LinuxLogicalCpu c;
    c.id = id;
    // cpu0 often has no online switch: it is always online.
    std::optional<std::uint64_t> online = readUnsigned(base + "online");
    c.online = !online || *online != 0;
    std::string topology = base + "topology/";
    std::string package = readTrimmed(topology + "physical_package_id");
    // When the text holds no number, from_chars leaves the package at its default of 0.
    std::from_chars(package.data(), package.data() + package.size(), c.package);
    // The die id is part of the text because core ids may repeat between the dies of one package.
    c.core = readTrimmed(topology + "die_id") + ":" + readTrimmed(topology + "core_id");
    c.capacity = readU32(base + "cpu_capacity");
    std::string freq = base + "cpufreq/";
    c.curKHz = readU32(freq + "scaling_cur_freq");
    c.baseKHz = readU32(freq + "base_frequency");
    // The sources are tried in order of preference, and the maximum frequency serves only when
    // neither a base nor a nominal one can be read.
    if (!c.baseKHz) {
        c.baseKHz = readU32(freq + "amd_pstate_nominal_freq");
    }
    if (!c.baseKHz) {
        c.baseKHz = readU32(freq + "cpuinfo_max_freq");
    }
    return c;
}

std::optional<std::vector<std::uint32_t>> hybridType(const char* path) {
    std::optional<std::string> text = readFileLimited(path, 65536);
    if (!text) {
        return std::nullopt;
    }
    // A malformed list gives the same empty result as a missing file, so the core split then falls
    // back to the CPU capacities.
    return parseCpuList(*text, kMaxCpus);
}

}  // namespace

Result<CPUInfo> GetCPUInfo() {
    LinuxCpuFacts facts;
    std::optional<std::string> cpuinfo = readFileLimited("/proc/cpuinfo", kMaxCpuinfoBytes);
    if (!cpuinfo) {
        return Error("/proc/cpuinfo: not readable");
    }
    facts.cpuinfo = std::move(*cpuinfo);
    for (std::uint32_t id : cpuIds()) {
        facts.cpus.push_back(logicalCpu(id));
    }
    facts.performanceType = hybridType("/sys/devices/cpu_core/cpus");
    facts.efficiencyType = hybridType("/sys/devices/cpu_atom/cpus");
    return cpuInfoFromLinuxFacts(facts);
}

}  // namespace kv::sysinfo
