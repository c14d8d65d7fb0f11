// Fuzzes the capture file reading as the program does it: the format is told apart by the
// first octets (classic pcap in either byte order and resolution, or pcapng), then the
// frame walk with the raw TLVs kept, the report and the JSON.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "discovery/capture_reader.h"
#include "discovery/discovery.h"
#include "discovery/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::discovery;
    const std::span<const std::uint8_t> bytes(data, size);
    auto reader = openCaptureReader(std::make_unique<MemorySource>(bytes));
    if (!reader.ok()) {
        return 0;
    }
    const OutputData out = collectDiscoveryProtocols(**reader, CollectOptions{true});
    (void)discoveryReportText(out);
    (void)marshalIndentJSON(out);
    return 0;
}
