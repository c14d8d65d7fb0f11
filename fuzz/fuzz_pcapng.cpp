// Fuzzes the pcapng reader and the whole frame walk from a capture in memory.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "discovery/discovery.h"
#include "discovery/pcapng_reader.h"
#include "discovery/report.h"

// Walks the same bytes twice, first through the reader alone and then through the full discovery
// walk with its report and JSON. An input the reader refuses ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::discovery;
    const std::span<const std::uint8_t> bytes(data, size);
    {
        auto reader = PcapngReader::create(std::make_unique<MemorySource>(bytes));
        if (!reader.ok()) {
            return 0;
        }
        CapturedPacket p;
        std::size_t total = 0;
        // The cap bounds the time one input can take.
        for (int i = 0; i < 100000; ++i) {
            auto more = reader->next(p);
            if (!more.ok() || !*more) {
                break;
            }
            // Adding up the octets reads each one, so a packet view reaching outside valid memory
            // shows up under a sanitizer.
            for (std::uint8_t b : p.data) {
                total += b;
            }
        }
        (void)total;
    }
    // The first reader has used up its source, so the second pass starts from a new one.
    auto reader = PcapngReader::create(std::make_unique<MemorySource>(bytes));
    if (reader.ok()) {
        const OutputData out = collectDiscoveryProtocols(*reader, CollectOptions{true});
        (void)discoveryReportText(out);
        (void)marshalIndentJSON(out);
    }
    return 0;
}
