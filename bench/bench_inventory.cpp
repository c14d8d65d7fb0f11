// One call of each hardware and network inventory on Linux, side by side with the system
// tools that answer the same questions (lscpu, lsblk -J, ip -j addr), run as processes in
// the same run. Each
// benchmark repeats and reports the median; wall-clock time, since the tools' work
// happens in child processes.
//
//   build/linux/bench/bench_inventory
//
// smartctl's cost per disk is measured when smartctl is installed; otherwise that
// benchmark is skipped with a note.

#include <benchmark/benchmark.h>

#include "netdiag/adapters.h"
#include "platform/process.h"
#include "sysinfo/cpu.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"
#include "sysinfo/storage_linux.h"

namespace {

using namespace kv;

void runTool(benchmark::State& state, const char* program, std::vector<std::string> args) {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Discard;
    for (auto _ : state) {
        Result<platform::ProcessOutput> r = platform::runProcess(program, args, options);
        if (!r.ok() || r->exitCode != 0) {
            state.SkipWithError((std::string(program) + " did not run").c_str());
            return;
        }
        benchmark::DoNotOptimize(r->out.data());
    }
}

void BM_CpuInventory(benchmark::State& state) {
    for (auto _ : state) {
        Result<sysinfo::CPUInfo> cpu = sysinfo::GetCPUInfo();
        benchmark::DoNotOptimize(cpu);
    }
}

void BM_MemoryInventory(benchmark::State& state) {
    for (auto _ : state) {
        Result<sysinfo::MemoryInfo> memory = sysinfo::GetMemoryInfo();
        benchmark::DoNotOptimize(memory);
    }
}

void BM_StorageInventoryWithoutSmart(benchmark::State& state) {
    sysinfo::LinuxStorageOptions options;
    options.smart = false;
    for (auto _ : state) {
        Result<sysinfo::StorageInfo> storage = sysinfo::linuxStorageInfo(options);
        benchmark::DoNotOptimize(storage);
    }
}

void BM_AdapterInventory(benchmark::State& state) {
    for (auto _ : state) {
        Result<std::vector<netdiag::AdapterDetail>> adapters = netdiag::GetAllAdaptersDetail();
        benchmark::DoNotOptimize(adapters);
    }
}

void BM_AllInventoriesWithoutSmart(benchmark::State& state) {
    sysinfo::LinuxStorageOptions options;
    options.smart = false;
    for (auto _ : state) {
        Result<sysinfo::CPUInfo> cpu = sysinfo::GetCPUInfo();
        Result<sysinfo::MemoryInfo> memory = sysinfo::GetMemoryInfo();
        Result<sysinfo::StorageInfo> storage = sysinfo::linuxStorageInfo(options);
        Result<std::vector<netdiag::AdapterDetail>> adapters = netdiag::GetAllAdaptersDetail();
        benchmark::DoNotOptimize(cpu);
        benchmark::DoNotOptimize(memory);
        benchmark::DoNotOptimize(storage);
        benchmark::DoNotOptimize(adapters);
    }
}

// The storage inventory with smartctl asked for every disk; the counter "disks" lets
// the difference to the run without SMART be divided per disk.
void BM_StorageInventoryWithSmartctl(benchmark::State& state) {
    Result<platform::ProcessOutput> probe = platform::runProcess("smartctl", {"--version"});
    if (!probe.ok()) {
        state.SkipWithError("smartctl is not installed");
        return;
    }
    std::size_t disks = 0;
    for (auto _ : state) {
        Result<sysinfo::StorageInfo> storage = sysinfo::linuxStorageInfo({});
        disks = storage.ok() ? storage->Disks.size() : 0;
        benchmark::DoNotOptimize(storage);
    }
    state.counters["disks"] = static_cast<double>(disks);
}

void BM_Lscpu(benchmark::State& state) {
    runTool(state, "lscpu", {});
}

void BM_LsblkJson(benchmark::State& state) {
    runTool(state, "lsblk", {"-J"});
}

void BM_IpJsonAddr(benchmark::State& state) {
    runTool(state, "ip", {"-j", "addr"});
}

#define KV_INVENTORY_BENCH(fn)          \
    BENCHMARK(fn)                       \
        ->Unit(benchmark::kMicrosecond) \
        ->UseRealTime()                 \
        ->Repetitions(9)                \
        ->ReportAggregatesOnly(true)

KV_INVENTORY_BENCH(BM_CpuInventory);
KV_INVENTORY_BENCH(BM_MemoryInventory);
KV_INVENTORY_BENCH(BM_StorageInventoryWithoutSmart);
KV_INVENTORY_BENCH(BM_AdapterInventory);
KV_INVENTORY_BENCH(BM_AllInventoriesWithoutSmart);
KV_INVENTORY_BENCH(BM_StorageInventoryWithSmartctl);
KV_INVENTORY_BENCH(BM_Lscpu);
KV_INVENTORY_BENCH(BM_LsblkJson);
KV_INVENTORY_BENCH(BM_IpJsonAddr);

}  // namespace

BENCHMARK_MAIN();
