// The frame walk allocates nothing per frame: the number of allocations of a scan does
// not grow with the number of frames examined. (A binary of its own, because it counts
// every allocation of the process.)
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "discovery/discovery.h"
#include "discovery/frame_builder.h"
#include "discovery/test_files.h"

using kv::discovery::testing::allocations;
using kv::discovery::testing::largestAllocation;

namespace kv::discovery {
namespace {

using namespace testframes;

long allocationsOfScan(const std::string& path) {
    const long before = allocations.load();
    auto r = collectDiscoveryProtocolsFromPcapng(path);
    const long used = allocations.load() - before;
    EXPECT_TRUE(r.ok());
    return used;
}

TEST(ScanAllocations, DoNotGrowWithTheNumberOfFrames) {
    // Ordinary frames, unusable discovery frames, and LLDP frames after the first one.
    LldpFrameOptions named;
    named.systemName = "sw";
    named.managementAddresses = {{1, {10, 0, 0, 1}, "oid"}};
    const Bytes lldp = buildLLDPFrame(named);
    const Bytes brokenCdp = cdpFrame(cdpTextTlv(1, "x"), 7);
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
    const long a = allocationsOfScan(few.path());
    const long b = allocationsOfScan(many.path());
    EXPECT_GT(a, 0);  // the counter sees the scan's own allocations (reader, result)
    EXPECT_EQ(a, b);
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
}

}  // namespace
}  // namespace kv::discovery
