// Fuzzes the Linux processor inventory: /proc/cpuinfo text, the kernel's CPU lists of
// the hybrid core types and the sysfs facts of each logical processor. The facts are
// taken from the end of the input, the lists and the cpuinfo text from its front.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "fuzz_check.h"
#include "sysinfo/cpu.h"

namespace {

using namespace kv::sysinfo;

// One bool from the input decides whether the fact is absent, so the inventory also meets
// processors with missing values.
template <class T>
std::optional<T> maybe(FuzzedDataProvider& in, T low, T high) {
    if (!in.ConsumeBool()) {
        return std::nullopt;
    }
    return in.ConsumeIntegralInRange<T>(low, high);
}

LinuxLogicalCpu logicalCpu(FuzzedDataProvider& in) {
    LinuxLogicalCpu c;
    // Up to 16 processors draw from 32 ids independently, so duplicates can occur.
    c.id = in.ConsumeIntegralInRange<std::uint32_t>(0, 31);
    c.online = in.ConsumeBool();
    c.package = in.ConsumeIntegralInRange<std::int64_t>(-1, 2);
    // With eight core names and four package values, logical processors often share a core.
    c.core = "0:" + std::to_string(in.ConsumeIntegralInRange(0, 7));
    c.capacity = maybe<std::uint32_t>(in, 0, 1024);
    c.curKHz = maybe<std::uint32_t>(in, 0, 0xFFFFFFFFu);
    c.baseKHz = maybe<std::uint32_t>(in, 0, 0xFFFFFFFFu);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    LinuxCpuFacts facts;
    const int count = in.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < count; ++i) {
        facts.cpus.push_back(logicalCpu(in));
    }
    // The two type lists are filled together or both left as they were.
    if (in.ConsumeBool()) {
        facts.performanceType = parseCpuList(in.ConsumeRandomLengthString(32), 64);
        facts.efficiencyType = parseCpuList(in.ConsumeRandomLengthString(32), 64);
    }
    // Takes everything that is left, so it has to come after the other draws.
    facts.cpuinfo = in.ConsumeRemainingBytesAsString();

    const CPUInfo info = cpuInfoFromLinuxFacts(facts);
    FUZZ_CHECK(info.NumberOfCores <= info.NumberOfLogicalProcessors);
    FUZZ_CHECK(info.NumberOfLogicalProcessors <= facts.cpus.size());
    FUZZ_CHECK(info.Multithreading == (info.NumberOfCores < info.NumberOfLogicalProcessors));
    // A core is identified by package and core name together: "0:3" in packages 0 and 1 makes two
    // cores, while two online processors with the same pair make one. This set is the upper bound
    // for the split into core types.
    std::set<std::pair<std::int64_t, std::string>> onlineCores;
    for (const LinuxLogicalCpu& c : facts.cpus) {
        if (c.online) {
            onlineCores.emplace(c.package, c.core);
        }
    }
    FUZZ_CHECK(info.PerformanceCores + info.EfficiencyCores <= onlineCores.size());
    // A split needs both kinds: either both counts are zero or neither is.
    FUZZ_CHECK((info.PerformanceCores == 0) == (info.EfficiencyCores == 0));
    if (info.MaxClockSpeedMHz > 0 && info.CurrentClockSpeedMHz > 0) {
        FUZZ_CHECK(info.CurrentClockSpeedMHz >= info.MaxClockSpeedMHz);
    }
    // Name and manufacturer must be verbatim pieces of one cpuinfo line. An empty string passes,
    // as any text contains it.
    for (const std::string* text : {&info.Name, &info.Manufacturer}) {
        FUZZ_CHECK(!kv::fuzz::hasLineFeed(*text) && kv::fuzz::contains(facts.cpuinfo, *text));
    }
    return 0;
}
