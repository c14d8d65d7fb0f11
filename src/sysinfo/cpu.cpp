// The processor rules shared by the platforms: the core classes, the topology walk, the
// clock rule, the WMI inventory and the Linux inventory from procfs and sysfs facts.

#include "sysinfo/cpu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "common/byte_reader.h"
#include "common/text.h"

namespace kv::sysinfo {

namespace {

using platform::WmiField;

// Turns raw processor facts into a CPUInfo along two paths that share the same rules. The WMI path
// queries rows, takes the first processor and calls the two functions it is handed for the clock
// percentage and the core split. The Linux path works on facts collected beforehand and reads
// nothing itself. Core classes travel as a map from class to core count, filled by the topology
// walk or from the Linux facts, and splitCoreClasses reduces that map to two numbers. No function
// keeps state between calls.
struct win32Processor {
    std::string Name;
    std::string Manufacturer;
    std::uint32_t NumberOfCores = 0;
    std::uint32_t NumberOfLogicalProcessors = 0;
    std::uint32_t NumberOfEnabledCore = 0;
    std::uint32_t MaxClockSpeed = 0;
    std::uint32_t CurrentClockSpeed = 0;
    bool VirtualizationFirmwareEnabled = false;
    static std::vector<WmiField<win32Processor>> wmiFields() {
        return {{"Name", &win32Processor::Name},
                {"Manufacturer", &win32Processor::Manufacturer},
                {"NumberOfCores", &win32Processor::NumberOfCores},
                {"NumberOfLogicalProcessors", &win32Processor::NumberOfLogicalProcessors},
                {"NumberOfEnabledCore", &win32Processor::NumberOfEnabledCore},
                {"MaxClockSpeed", &win32Processor::MaxClockSpeed},
                {"CurrentClockSpeed", &win32Processor::CurrentClockSpeed},
                {"VirtualizationFirmwareEnabled", &win32Processor::VirtualizationFirmwareEnabled}};
    }
};

// The one-column row of the second query, which cpuInfoFromWmi makes only when the firmware flag
// of the processor row is false.
struct win32CS {
    bool HypervisorPresent = false;
    static std::vector<WmiField<win32CS>> wmiFields() {
        return {{"HypervisorPresent", &win32CS::HypervisorPresent}};
    }
};

constexpr std::uint32_t kRelationProcessorCore = 0;
// Counted from the start of a record: 4 bytes of relationship, 4 of size and 1 of flags put the
// class at 4 + 4 + 1 = 9.
constexpr std::size_t kEfficiencyClassOffset = 9;
constexpr std::uint32_t kMinRecordSize = 9;

// The value after the first colon of a "key : value" line of /proc/cpuinfo.
std::optional<std::string_view> cpuinfoValue(std::string_view line, std::string_view key) {
    // The whole trimmed key must match, so asking for "model" does not find the "model name" line.
    // Only the first colon splits, and later ones stay in the value.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trimSpace(line.substr(0, colon)) != key) {
        return std::nullopt;
    }
    // The result is a view into `line`, so the text behind it must outlive the result.
    return trimSpace(line.substr(colon + 1));
}

// The first value of `key` in /proc/cpuinfo.
std::string firstCpuinfoValue(std::string_view cpuinfo, std::string_view key) {
    for (std::string_view line : splitLines(cpuinfo)) {
        // A matching line with an empty value counts as found and ends the search, so the caller
        // gets the same empty string as for a missing key.
        if (std::optional<std::string_view> v = cpuinfoValue(line, key)) {
            return std::string(*v);
        }
    }
    return {};
}

// The mean of every "cpu MHz" line, rounded; 0 when there is none.
std::uint32_t meanCpuinfoMHz(std::string_view cpuinfo) {
    double sum = 0;
    std::size_t count = 0;
    for (std::string_view line : splitLines(cpuinfo)) {
        std::optional<std::string_view> v = cpuinfoValue(line, "cpu MHz");
        if (!v) {
            continue;
        }
        double mhz = 0;
        auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), mhz);
        // Values outside the range, NaN included, are left out of both the sum and the count. The
        // upper bound also keeps the rounded mean within 32 bits. Lines of 2400.0 and 3601.0
        // average 3000.5 and give 3001.
        if (ec == std::errc() && mhz > 0 && mhz < 1e6) {
            sum += mhz;
            ++count;
        }
    }
    return count == 0 ? 0 : static_cast<std::uint32_t>(std::lround(sum / count));
}

// Compares whole words, so "svm_lock" in the flags does not pass for "svm".
bool hasWord(std::string_view words, std::string_view word) {
    for (std::string_view w : splitAll(words, " ")) {
        if (trimSpace(w) == word) {
            return true;
        }
    }
    return false;
}

std::uint32_t kHzToMHz(std::uint64_t kHz) {
    // Adding 500 rounds to the nearest MHz: 2399500 gives 2400, 2399499 gives 2399. The 64-bit
    // parameter keeps the addition from wrapping for any 32-bit frequency.
    return static_cast<std::uint32_t>((kHz + 500) / 1000);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> splitCoreClasses(const CoreClassCounts& counts) {
    if (counts.size() < 2) {
        return {0, 0};
    }
    // The map is ordered by class, so its last entry is the fastest class. Counts of {0: 8, 1: 2,
    // 2: 6} give 6 performance cores and 8 + 2 = 10 efficiency cores.
    std::uint32_t performance = counts.rbegin()->second;
    std::uint32_t efficiency = 0;
    for (auto it = std::next(counts.rbegin()); it != counts.rend(); ++it) {
        efficiency += it->second;
    }
    return {performance, efficiency};
}

CoreClassCounts countTopologyCoreClasses(std::span<const std::uint8_t> buffer) {
    CoreClassCounts counts;
    std::size_t offset = 0;
    // Eight bytes are the relationship and size fields read below. An empty buffer skips the loop
    // and gives an empty map, which splitCoreClasses turns into (0, 0).
    while (buffer.size() - offset >= 8) {
        ByteReader header(buffer.subspan(offset, 8));
        std::uint32_t relationship = header.u32le();
        std::uint32_t size = header.u32le();
        // The class byte follows the Flags byte at offset 9; a record of 9 bytes would
        // end before it, so the byte must also lie inside the buffer.
        if (size < kMinRecordSize || size > buffer.size() - offset ||
            kEfficiencyClassOffset >= buffer.size() - offset) {
            break;
        }
        // Records of another kind are not counted but are still stepped over by their own size.
        if (relationship == kRelationProcessorCore) {
            ++counts[buffer[offset + kEfficiencyClassOffset]];
        }
        // The size is at least 9 here, so the walk moves on with every record. It is at most the
        // bytes left, so offset never passes the end and the subtraction in the loop condition
        // cannot wrap.
        offset += size;
    }
    return counts;
}

std::uint32_t currentClockMHz(std::uint32_t fallbackMHz, std::uint32_t maxClockMHz,
                              double percent) {
    // Written as a negation so that a NaN percentage also takes the fallback.
    if (!(percent > 0) || maxClockMHz == 0) {
        return fallbackMHz;
    }
    double estimate = std::trunc(static_cast<double>(maxClockMHz) * percent / 100.0);
    // Converting a double that does not fit into 32 bits is undefined, so the cap must come before
    // the cast.
    if (estimate >= 4294967295.0) {
        return 4294967295u;
    }
    // With a base of 3000, 120.5 percent gives 3615, while 80 percent gives 2400 and is raised to
    // 3000.
    return std::max(static_cast<std::uint32_t>(estimate), maxClockMHz);
}

Result<CPUInfo> cpuInfoFromWmi(
    const WmiSource& wmi, const std::function<double()>& percent,
    const std::function<std::pair<std::uint32_t, std::uint32_t>()>& coreCounts) {
    std::vector<win32Processor> processors;
    Status s = queryRows(wmi,
                         "SELECT Name, Manufacturer, NumberOfCores, NumberOfLogicalProcessors, "
                         "NumberOfEnabledCore, MaxClockSpeed, CurrentClockSpeed, "
                         "VirtualizationFirmwareEnabled FROM Win32_Processor",
                         processors);
    if (!s.ok()) {
        return Error::wrap("WMI Win32_Processor query failed: %w", s.error());
    }
    if (processors.empty()) {
        return Error("no processor found via WMI");
    }
    // Counts, clocks and names come from the first row alone, even when the query returns several
    // processors. The reference points into `processors`, which must not change while `p` is in
    // use.
    const win32Processor& p = processors.front();

    CPUInfo info;
    info.VirtualizationEnabled = p.VirtualizationFirmwareEnabled;
    // A present hypervisor also counts as virtualization. If this second query fails or returns no
    // row, the flag stays false and the inventory still succeeds.
    if (!info.VirtualizationEnabled) {
        std::vector<win32CS> systems;
        if (queryRows(wmi, "SELECT HypervisorPresent FROM Win32_ComputerSystem", systems).ok() &&
            !systems.empty()) {
            info.VirtualizationEnabled = systems.front().HypervisorPresent;
        }
    }
    // Both functions are called only once a processor row is in hand, so a failed query does not
    // pay for the counter sampling.
    info.CurrentClockSpeedMHz = currentClockMHz(p.CurrentClockSpeed, p.MaxClockSpeed, percent());
    std::tie(info.PerformanceCores, info.EfficiencyCores) = coreCounts();
    info.Name = std::string(trimSpace(p.Name));
    info.Manufacturer = std::string(trimSpace(p.Manufacturer));
    info.NumberOfCores = p.NumberOfCores;
    info.NumberOfLogicalProcessors = p.NumberOfLogicalProcessors;
    info.NumberOfEnabledCores = p.NumberOfEnabledCore;
    info.MaxClockSpeedMHz = p.MaxClockSpeed;
    info.Multithreading = p.NumberOfCores < p.NumberOfLogicalProcessors;
    return info;
}

CPUInfo cpuInfoFromLinuxFacts(const LinuxCpuFacts& facts) {
    CPUInfo info;
    info.Name = firstCpuinfoValue(facts.cpuinfo, "model name");
    if (info.Name.empty()) {
        // Keys are compared with their letter case, so this does not pick up the lower-case
        // "processor" lines that number the logical processors.
        info.Name = firstCpuinfoValue(facts.cpuinfo, "Processor");
    }
    info.Manufacturer = firstCpuinfoValue(facts.cpuinfo, "vendor_id");
    std::string flags = firstCpuinfoValue(facts.cpuinfo, "flags");
    info.VirtualizationEnabled =
        hasWord(flags, "vmx") || hasWord(flags, "svm") || hasWord(flags, "hypervisor");

    // Counts and clocks over the first package, as the first WMI processor row has them.
    std::optional<std::int64_t> firstPackage;
    for (const LinuxLogicalCpu& c : facts.cpus) {
        // Picks the lowest package id among the online processors, whatever order they are listed
        // in. With none online it stays empty and the counts below remain 0.
        if (c.online && (!firstPackage || c.package < *firstPackage)) {
            firstPackage = c.package;
        }
    }
    std::set<std::string> packageCores;
    std::uint64_t curSum = 0;
    std::uint32_t curCount = 0;
    std::uint32_t baseKHz = 0;
    for (const LinuxLogicalCpu& c : facts.cpus) {
        if (!c.online || c.package != firstPackage) {
            continue;
        }
        ++info.NumberOfLogicalProcessors;
        // Threads of one core carry the same text and collapse into one entry. Four processors
        // with cores "0:0", "0:0", "0:1" and "0:1" give 2 cores, 4 logical processors and so
        // multithreading.
        packageCores.insert(c.core);
        // A processor without a current frequency is left out of the mean instead of pulling it
        // down.
        if (c.curKHz && *c.curKHz > 0) {
            curSum += *c.curKHz;
            ++curCount;
        }
        // The first non-zero base frequency in list order stands for the whole package; 0 keeps
        // meaning "not found yet".
        if (baseKHz == 0 && c.baseKHz) {
            baseKHz = *c.baseKHz;
        }
    }
    info.NumberOfCores = static_cast<std::uint32_t>(packageCores.size());
    info.NumberOfEnabledCores = info.NumberOfCores;
    info.Multithreading = info.NumberOfCores < info.NumberOfLogicalProcessors;
    info.MaxClockSpeedMHz = kHzToMHz(baseKHz);
    std::uint32_t current =
        curCount > 0 ? kHzToMHz(curSum / curCount) : meanCpuinfoMHz(facts.cpuinfo);
    // As on Windows, the current clock is never reported below the base clock.
    info.CurrentClockSpeedMHz = info.MaxClockSpeedMHz > 0 && current > 0
                                    ? std::max(current, info.MaxClockSpeedMHz)
                                    : current;

    // Core classes over every online core of the machine: the kernel's hybrid core
    // types when it has them, else the CPU capacities.
    std::map<std::pair<std::int64_t, std::string>, std::uint32_t> coreClass;
    // Both type lists are needed. With only one of them the capacities decide.
    bool byType = facts.performanceType.has_value() && facts.efficiencyType.has_value();
    for (const LinuxLogicalCpu& c : facts.cpus) {
        if (!c.online) {
            continue;
        }
        std::uint32_t cls = 0;
        if (byType) {
            const std::vector<std::uint32_t>& perf = *facts.performanceType;
            const std::vector<std::uint32_t>& eff = *facts.efficiencyType;
            // By type, class 1 is performance and class 0 efficiency, so the higher class is the
            // faster one, as splitCoreClasses expects.
            if (std::find(perf.begin(), perf.end(), c.id) != perf.end()) {
                cls = 1;
            } else if (std::find(eff.begin(), eff.end(), c.id) == eff.end()) {
                continue;  // a processor of neither type is not counted
            }
        } else if (c.capacity) {
            cls = *c.capacity;
        } else {
            // Dropping the classes gathered so far leaves the counts empty and gives (0, 0);
            // keeping them would report a split of only part of the machine.
            coreClass.clear();
            break;  // without a capacity for every core there is no split
        }
        // The package belongs to the key because core ids can repeat from one package to the next.
        auto key = std::make_pair(c.package, c.core);
        auto [it, inserted] = coreClass.emplace(key, cls);
        if (!inserted) {
            // Further threads of a core add no entry. They can only raise its class, so each core
            // is counted once.
            it->second = std::max(it->second, cls);
        }
    }
    CoreClassCounts counts;
    for (const auto& [core, cls] : coreClass) {
        // Six performance cores with two threads each and eight efficiency cores give {0: 8, 1:
        // 6}, which splits into (6, 8).
        ++counts[cls];
    }
    std::tie(info.PerformanceCores, info.EfficiencyCores) = splitCoreClasses(counts);
    return info;
}

std::optional<std::vector<std::uint32_t>> parseCpuList(std::string_view text, std::size_t limit) {
    std::vector<std::uint32_t> ids;
    text = trimSpace(text);
    if (text.empty()) {
        // Empty text is a valid list of no processors, unlike the empty optional returned for
        // malformed text.
        return ids;
    }
    auto number = [](std::string_view s) -> std::optional<std::uint32_t> {
        std::uint32_t v = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The digits must fill the whole text: a sign, a blank, a trailing character or a number
        // over 32 bits makes the list malformed.
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) {
            return std::nullopt;
        }
        return v;
    };
    for (std::string_view part : splitAll(text, ",")) {
        std::size_t dash = part.find('-');
        std::optional<std::uint32_t> first = number(part.substr(0, dash));
        std::optional<std::uint32_t> last =
            dash == std::string_view::npos ? first : number(part.substr(dash + 1));
        // The order matters: the values must exist before they are read, and a reversed range must
        // be refused before the unsigned subtraction can wrap. A range adds one more id than its
        // difference, hence ">=". With a limit of 4, "0-3" passes as 3 < 4, but "0-3,8" fails at
        // its second part, where 4 + 0 reaches the limit.
        if (!first || !last || *last < *first || *last - *first >= limit ||
            ids.size() + (*last - *first) >= limit) {
            return std::nullopt;
        }
        // The counter is 64 bits wide because a 32-bit one would wrap to 0 after 4294967295 and
        // never end a range that reaches it.
        for (std::uint64_t id = *first; id <= *last; ++id) {
            ids.push_back(static_cast<std::uint32_t>(id));
        }
    }
    return ids;
}

}  // namespace kv::sysinfo
