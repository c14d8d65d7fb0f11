// The frame walk allocates nothing per frame: the number of allocations of a scan does
// not grow with the number of frames examined. (A binary of its own, because it counts
// every allocation of the process.)
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "discovery/discovery.h"
#include "discovery/frame_builder.h"
#include "discovery/sample_frames.h"
#include "discovery/test_files.h"

using kv::discovery::testing::allocations;
using kv::discovery::testing::largestAllocation;

namespace kv::discovery {
namespace {

using namespace testframes;

long allocationsOfScan(const std::string& path, const CollectOptions& options = {}) {
    const long before = allocations.load();
    auto r = collectDiscoveryProtocolsFromPcapng(path, options);
    const long used = allocations.load() - before;
    EXPECT_TRUE(r.ok());
    return used;
}

TEST(ScanAllocations, DoNotGrowWithTheNumberOfFrames) {
    // Ordinary frames, unusable discovery frames, LLDP frames (with a voice policy) after
    // the first one, and CDP frames (with a VoIP VLAN) that are not usable, in a pcapng
    // and in a classic pcap file, with and without the raw TLVs kept.
    LldpFrameOptions named;
    named.systemName = "sw";
    named.managementAddresses = {{1, {10, 0, 0, 1}, "oid"}};
    named.voicePolicy = LldpVoicePolicy{};
    const Bytes lldp = buildLLDPFrame(named);
    const Bytes brokenCdp =
        cdpFrame(join({cdpTextTlv(1, "x"), cdpTlv(0x000e, cdpVoIPVLANReply(110))}), 7);
    auto capture = [&](std::size_t rounds) {
        std::vector<Bytes> frames{lldp};
        for (std::size_t i = 0; i < rounds; ++i) {
            frames.push_back(plainFrame(1500, static_cast<std::uint32_t>(i)));
            frames.push_back(brokenCdp);
            frames.push_back(lldp);
        }
        return frames;
    };
    testing::TempFile few("few.pcapng");
    testing::TempFile many("many.pcapng");
    ASSERT_TRUE(writeCapture(few.path(), capture(10)).ok());
    ASSERT_TRUE(writeCapture(many.path(), capture(2000)).ok());
    testing::TempFile fewPcap("few.pcap");
    testing::TempFile manyPcap("many.pcap");
    testing::writeFile(fewPcap.path(), classicPcap(capture(10), PcapVariant{true, true}));
    testing::writeFile(manyPcap.path(), classicPcap(capture(2000), PcapVariant{true, true}));
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw TLVs kept" : "no raw TLVs");
        const long a = allocationsOfScan(few.path(), CollectOptions{raw});
        const long b = allocationsOfScan(many.path(), CollectOptions{raw});
        EXPECT_GT(a, 0);  // the counter sees the scan's own allocations (reader, result)
        EXPECT_EQ(a, b);
        const long c = allocationsOfScan(fewPcap.path(), CollectOptions{raw});
        const long d = allocationsOfScan(manyPcap.path(), CollectOptions{raw});
        EXPECT_GT(c, 0);
        EXPECT_EQ(c, d);
    }
}

TEST(ScanAllocations, NotingUsableFramesAllocatesNothing) {
    const std::vector<Bytes> frames = sampleCaptureFrames();
    SeenProtocols seen;
    const long before = allocations.load();
    for (int round = 0; round < 100; ++round) {
        for (const Bytes& f : frames) {
            noteUsableFrame(f, seen);
        }
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_TRUE(seen.both());
}

TEST(ScanAllocations, LengthFieldsDoNotDriveAllocations) {
    // A block that claims almost the largest accepted length in a file of a few
    // hundred octets: the reader does not set aside memory for what is not there.
    testing::TempFile tmp("claims.pcapng");
    ASSERT_TRUE(writeCapture(tmp.path(), {plainFrame(100)}).ok());
    std::string bytes = testing::readFile(tmp.path());
    const std::uint32_t claimed = 4u * 1024 * 1024 - 64;
    const std::size_t epb = bytes.size() - 132;  // offset of the enhanced packet block
    ASSERT_EQ(static_cast<unsigned char>(bytes[epb]), 6);
    for (int i = 0; i < 4; ++i) {
        bytes[epb + 4 + i] = static_cast<char>(claimed >> (8 * i));
    }
    testing::writeFile(tmp.path(), Bytes(bytes.begin(), bytes.end()));
    largestAllocation = 0;
    auto r = collectDiscoveryProtocolsFromPcapng(tmp.path());
    ASSERT_TRUE(r.ok());
    EXPECT_LT(largestAllocation.load(), 512u * 1024);

    // The same for a classic pcap record.
    testing::TempFile pcap("claims.pcap");
    Bytes file = classicPcap({plainFrame(100)});
    for (int i = 0; i < 4; ++i) {
        file[24 + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(claimed >> (8 * i));
    }
    testing::writeFile(pcap.path(), file);
    largestAllocation = 0;
    auto p = collectDiscoveryProtocolsFromPcapng(pcap.path());
    ASSERT_TRUE(p.ok());
    EXPECT_LT(largestAllocation.load(), 512u * 1024);
}

}  // namespace
}  // namespace kv::discovery
