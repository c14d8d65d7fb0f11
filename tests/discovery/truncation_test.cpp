// Every cut of the sample frames and of the sample capture is decoded without harm:
// a cut frame is never taken, and a cut capture keeps what lies before the cut and says
// where the cut block begins.
#include <gtest/gtest.h>

#include <algorithm>

#include "discovery/cdp.h"
#include "discovery/discovery.h"
#include "discovery/ethernet_frame.h"
#include "discovery/lldp.h"
#include "discovery/pcapng_reader.h"
#include "discovery/sample_frames.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

using namespace testframes;

// The damage a walk over the first `n` octets of a capture reports, given where its
// blocks (after the file header) end; none when the cut falls on a block end or after
// `walkEnd`, where the walk has found both protocols and stops reading.
std::optional<CaptureDamage> expectedDamage(std::size_t n, std::size_t headerEnd,
                                            const std::vector<std::size_t>& blockEnds,
                                            std::size_t walkEnd, std::size_t packetsBefore) {
    if (n >= walkEnd || n == headerEnd ||
        std::find(blockEnds.begin(), blockEnds.end(), n) != blockEnds.end()) {
        return std::nullopt;
    }
    std::size_t start = headerEnd;
    std::size_t packets = 0;
    for (std::size_t k = 0; k < blockEnds.size() && blockEnds[k] < n; ++k) {
        start = blockEnds[k];
        packets = k + 1 >= packetsBefore ? k + 1 - packetsBefore : 0;
    }
    return CaptureDamage{start, packets, ""};
}

void expectDamage(const std::optional<CaptureDamage>& got, const std::optional<CaptureDamage>& want,
                  std::size_t n) {
    ASSERT_EQ(got.has_value(), want.has_value()) << n;
    if (got) {
        EXPECT_EQ(got->offset, want->offset) << n;
        EXPECT_EQ(got->packets, want->packets) << n;
        EXPECT_FALSE(got->reason.empty()) << n;
    }
}

TEST(Truncation, CutLLDPFramesAreNotUsable) {
    const Bytes frame = buildLLDPFrame(sampleLLDPOptions());
    const auto full = classifyEthernetFrame(frame);
    ASSERT_EQ(full.kind, DiscoveryKind::LLDP);
    ASSERT_TRUE(usableLLDPDU(full.payload));
    for (std::size_t n = 0; n < frame.size(); ++n) {
        const auto p = classifyEthernetFrame(std::span(frame).first(n));
        if (p.kind == DiscoveryKind::LLDP) {
            EXPECT_FALSE(usableLLDPDU(p.payload)) << n;
        }
    }
}

TEST(Truncation, CutCDPPayloadsAreNotUsableUnlessATLVBoundaryIsHit) {
    const Bytes frame = buildCDPFrame(sampleCDPOptions());
    const auto full = classifyEthernetFrame(frame);
    ASSERT_EQ(full.kind, DiscoveryKind::CDP);
    // TLV boundaries of the full payload.
    std::vector<std::size_t> boundaries{4};
    CdpTlvWalker walker(full.payload.subspan(4));
    CdpTlv tlv;
    while (walker.next(tlv)) {
        boundaries.push_back(
            static_cast<std::size_t>(tlv.value.data() + tlv.value.size() - full.payload.data()));
    }
    for (std::size_t n = 0; n < full.payload.size(); ++n) {
        const auto cut = full.payload.first(n);
        const bool boundary =
            std::find(boundaries.begin(), boundaries.end(), n) != boundaries.end();
        const auto tlvs = usableCDPTLVs(cut);
        EXPECT_EQ(tlvs.has_value(), boundary) << n;
        if (tlvs) {
            (void)collectCDPData(decodeCDPInfo(cut));
            (void)collectCDPDataFromRaw(*tlvs);
        }
    }
}

TEST(Truncation, CutCapturesKeepWhatLiesBeforeTheCut) {
    const std::vector<Bytes> frames = sampleCaptureFrames();
    testing::TempFile tmp("cut-sample.pcapng");
    ASSERT_TRUE(writeCapture(tmp.path(), frames).ok());
    const std::string file = testing::readFile(tmp.path());
    // Offsets where the LLDP and CDP blocks end (28-octet header, frame, padding, trailer).
    std::size_t offset = 28 + 32;
    std::vector<std::size_t> blockEnds;
    for (const Bytes& f : frames) {
        offset += 28 + (f.size() + 3) / 4 * 4 + 4;
        blockEnds.push_back(offset);
    }
    ASSERT_EQ(offset, file.size());
    const std::size_t lldpEnd = blockEnds[2];
    const std::size_t cdpEnd = blockEnds[4];
    // The interface block is read like the packet blocks, without being a packet.
    std::vector<std::size_t> ends{28 + 32};
    ends.insert(ends.end(), blockEnds.begin(), blockEnds.end());
    for (std::size_t n = 0; n <= file.size(); ++n) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        auto reader = PcapngReader::create(std::make_unique<MemorySource>(cut));
        if (n < 28) {
            EXPECT_FALSE(reader.ok()) << n;
            continue;
        }
        ASSERT_TRUE(reader.ok()) << n;
        const CaptureScan scan = scanCapture(*reader);
        const OutputData& d = scan.data;
        EXPECT_EQ(d.LLDP.has_value(), n >= lldpEnd) << n;
        EXPECT_EQ(d.CDP.has_value(), n >= cdpEnd) << n;
        expectDamage(scan.damage, expectedDamage(n, 28, ends, cdpEnd, 1), n);
    }
}

TEST(Truncation, CutClassicPcapKeepsWhatLiesBeforeTheCut) {
    const std::vector<Bytes> frames = sampleCaptureFrames();
    const Bytes file = classicPcap(frames, PcapVariant{true, true});
    std::vector<std::size_t> recordEnds;
    std::size_t offset = 24;
    for (const Bytes& f : frames) {
        offset += 16 + f.size();
        recordEnds.push_back(offset);
    }
    ASSERT_EQ(offset, file.size());
    for (std::size_t n = 0; n <= file.size(); ++n) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        auto reader = openCaptureReader(std::make_unique<MemorySource>(cut));
        if (n < 24) {
            EXPECT_FALSE(reader.ok()) << n;
            continue;
        }
        ASSERT_TRUE(reader.ok()) << n;
        const CaptureScan scan = scanCapture(**reader);
        const OutputData& d = scan.data;
        EXPECT_EQ(d.LLDP.has_value(), n >= recordEnds[2]) << n;
        EXPECT_EQ(d.CDP.has_value(), n >= recordEnds[4]) << n;
        expectDamage(scan.damage, expectedDamage(n, 24, recordEnds, recordEnds[4], 0), n);
    }
}

}  // namespace
}  // namespace kv::discovery
