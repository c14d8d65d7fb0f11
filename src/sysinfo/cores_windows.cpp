// Performance and efficiency cores from GetLogicalProcessorInformationEx, resolved by
// name in kernel32.dll on first use.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "sysinfo/cpu.h"
#include "sysinfo/cpu_windows.h"

namespace kv::sysinfo {

namespace {

using GetTopologyFn = BOOL(WINAPI*)(int relationship, void* buffer, DWORD* length);

constexpr int kRelationProcessorCore = 0;
// A bound far above any machine's answer, so that a wrong size never allocates wildly.
constexpr DWORD kMaxTopologyBytes = 16u << 20;

GetTopologyFn topologyFunction() {
    static const GetTopologyFn fn = [] {
        HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        if (kernel == nullptr) {
            kernel = ::LoadLibraryExW(L"kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        }
        return kernel == nullptr
                   ? nullptr
                   : reinterpret_cast<GetTopologyFn>(reinterpret_cast<void*>(
                         ::GetProcAddress(kernel, "GetLogicalProcessorInformationEx")));
    }();
    return fn;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> getPerformanceEfficiencyCoreCounts() {
    GetTopologyFn getTopology = topologyFunction();
    if (getTopology == nullptr) {
        return {0, 0};
    }
    DWORD length = 0;
    (void)getTopology(kRelationProcessorCore, nullptr, &length);
    if (length == 0 || length > kMaxTopologyBytes) {
        return {0, 0};
    }
    std::vector<std::uint8_t> buffer(length);
    DWORD filled = length;
    if (!getTopology(kRelationProcessorCore, buffer.data(), &filled)) {
        return {0, 0};
    }
    return splitCoreClasses(countTopologyCoreClasses(buffer));
}

}  // namespace kv::sysinfo
