#include "bench_capture.h"

#include "discovery/frame_builder.h"
#include "discovery/pcapng_writer.h"

namespace kv::discovery::bench {

kv::Status writeBenchCapture(const std::string& path, std::size_t frames, std::size_t frameLength) {
    auto writer = PcapngWriter::create(path);
    if (!writer.ok()) {
        return writer.error();
    }
    // A handful of different frames, written round-robin.
    std::vector<testframes::Bytes> kinds;
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        kinds.push_back(testframes::plainFrame(frameLength, seed));
    }
    std::uint64_t ts = 1'765'800'000'000'000'000ull;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto& f = kinds[i % kinds.size()];
        if (auto s = writer->writePacket(ts, f, static_cast<std::uint32_t>(f.size())); !s.ok()) {
            return s;
        }
        ts += 1000;
    }
    return writer->close();
}

}  // namespace kv::discovery::bench
