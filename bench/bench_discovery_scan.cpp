// Scan of a 25,000-frame capture without discovery frames (1,500-octet frames) by
// collectDiscoveryProtocolsFromPcapng, against reading the same file in 64 KiB pieces
// (what `cat file > /dev/null` does), and the same frames as a classic pcap file. The
// files stay in the page cache (warm).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench_capture.h"
#include "discovery/discovery.h"

namespace {

// Writes one capture into the temporary directory and returns its path. A failed write ends the
// process, as there would be nothing to measure.
std::string writeOrAbort(const char* name,
                         kv::Status (*write)(const std::string&, std::size_t, std::size_t)) {
    const auto p = std::filesystem::temp_directory_path() / name;
    const auto s = write(p.string(), 25000, 1500);
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().text().c_str());
        std::abort();
    }
    return p.string();
}

// The static writes the file on the first call only. Later calls, including the one in main that
// removes it, just get the path.
const std::string& capturePath() {
    static const std::string path =
        writeOrAbort("jackprobe-bench-25000.pcapng", kv::discovery::bench::writeBenchCapture);
    return path;
}

const std::string& pcapPath() {
    static const std::string path =
        writeOrAbort("jackprobe-bench-25000.pcap", kv::discovery::bench::writeBenchPcap);
    return path;
}

void BM_ReadFile(benchmark::State& state) {
    // Fetched before the timing loop, so creating the capture is not part of the measured time.
    const std::string& path = capturePath();
    std::vector<char> buf(64 * 1024);
    std::size_t total = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
            total += n;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    // The total already covers all iterations, so it is not multiplied by their number.
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

// Shared by both formats: the scan takes the classic pcap file through the same function despite
// its name.
void collect(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        auto r = kv::discovery::collectDiscoveryProtocolsFromPcapng(path);
        // The frames hold no LLDP or CDP, so finding either means the scan went wrong, and its
        // time is not worth reporting.
        if (!r.ok() || r->LLDP || r->CDP) {
            state.SkipWithError("unexpected scan result");
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    // Counts the whole file once per iteration, which makes the throughput comparable with
    // BM_ReadFile.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
void BM_CollectDiscovery(benchmark::State& state) {
    collect(state, capturePath());
}
BENCHMARK(BM_CollectDiscovery)->Unit(benchmark::kMillisecond);

void BM_CollectDiscoveryClassicPcap(benchmark::State& state) {
    collect(state, pcapPath());
}
BENCHMARK(BM_CollectDiscoveryClassicPcap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Leaves before any benchmark has run, so no capture has been written yet.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, remove reports a failure there instead of throwing, and the exit status
    // stays 0.
    std::error_code ec;
    std::filesystem::remove(capturePath(), ec);  // the captures are written again next time
    std::filesystem::remove(pcapPath(), ec);
    return 0;
}
