/*
 * Both writers cycle through the same eight generated frames until the requested count is reached,
 * so the two formats carry the same packets in the same order. One hands each frame to
 * PcapngWriter, the other copies ready-made classic pcap records to a stdio stream. Each stops at
 * its first failed write and returns that as an error.
 */
#include "bench_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "discovery/frame_builder.h"
#include "discovery/pcapng_writer.h"

namespace kv::discovery::bench {

namespace {

// A handful of different frames, written round-robin.
std::vector<testframes::Bytes> frameKinds(std::size_t frameLength) {
    std::vector<testframes::Bytes> kinds;
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        kinds.push_back(testframes::plainFrame(frameLength, seed));
    }
    return kinds;
}

}  // namespace

kv::Status writeBenchPcap(const std::string& path, std::size_t frames, std::size_t frameLength) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return kv::Error("open " + path + ": " + std::strerror(errno));
    }
    // Each kind as one record of its own: the file header is the first 24 octets.
    std::vector<testframes::Bytes> records;
    for (const auto& kind : frameKinds(frameLength)) {
        // A whole one-packet file is built per kind, so everything after its first 24 octets is
        // the record to repeat.
        records.push_back(testframes::classicPcap({kind}));
    }
    // Written even when frames is 0, which leaves a capture with a header and no packets.
    bool ok = std::fwrite(records[0].data(), 1, 24, f) == 24;
    for (std::size_t i = 0; ok && i < frames; ++i) {
        const auto& r = records[i % records.size()];
        ok = std::fwrite(r.data() + 24, 1, r.size() - 24, f) == r.size() - 24;
    }
    // fclose flushes what stdio still buffers, so its failure counts as a write error too. It also
    // runs after a failed write, to release the stream.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        return kv::Error("write " + path + ": " + std::strerror(errno));
    }
    return {};
}

kv::Status writeBenchCapture(const std::string& path, std::size_t frames, std::size_t frameLength) {
    auto writer = PcapngWriter::create(path);
    if (!writer.ok()) {
        return writer.error();
    }
    const std::vector<testframes::Bytes> kinds = frameKinds(frameLength);
    std::uint64_t ts = 1'765'800'000'000'000'000ull;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto& f = kinds[i % kinds.size()];
        if (auto s = writer->writePacket(ts, f, static_cast<std::uint32_t>(f.size())); !s.ok()) {
            return s;
        }
        // Timestamps rise by a fixed step: frame 3 is stamped 3000 past the start.
        ts += 1000;
    }
    return writer->close();
}

}  // namespace kv::discovery::bench
