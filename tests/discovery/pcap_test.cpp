// Classic pcap files: every byte order and time stamp resolution reads like the pcapng
// of the same frames; damaged headers and records say what was found.
#include "discovery/pcap_reader.h"

#include <gtest/gtest.h>

#include "discovery/capture_reader.h"
#include "discovery/discovery.h"
#include "discovery/frame_builder.h"
#include "discovery/report.h"
#include "discovery/sample_frames.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

using namespace testframes;

// Takes the file through the same entry point as a pcapng file. Despite its name,
// collectDiscoveryProtocolsFromPcapng also accepts classic pcap, since the format is told from the
// content.
kv::Result<OutputData> collectFile(const Bytes& file, const char* name) {
    testing::TempFile tmp(name);
    testing::writeFile(tmp.path(), file);
    return collectDiscoveryProtocolsFromPcapng(tmp.path());
}

// Opens the octets from memory, for tests that look at single packets or at errors of the reader
// itself.
kv::Result<std::unique_ptr<CaptureReader>> open(const Bytes& file) {
    return openCaptureReader(std::make_unique<MemorySource>(file));
}

// Both byte orders with both time stamp resolutions, all with link type 1 (Ethernet). Other link
// types are covered by the header error table.
const PcapVariant variants[] = {
    {false, false, 1},
    {false, true, 1},
    {true, false, 1},
    {true, true, 1},
};

TEST(PcapReader, EveryVariantReadsLikeThePcapng) {
    const std::vector<Bytes> frames = sampleCaptureFrames();
    testing::TempFile ng("same.pcapng");
    ASSERT_TRUE(writeCapture(ng.path(), frames).ok());
    auto fromPcapng = collectDiscoveryProtocolsFromPcapng(ng.path());
    ASSERT_TRUE(fromPcapng.ok());
    // Without this check two empty results would compare equal and the loop below would prove
    // nothing.
    ASSERT_TRUE(fromPcapng->LLDP && fromPcapng->CDP);
    for (const PcapVariant& v : variants) {
        SCOPED_TRACE(std::string(v.bigEndian ? "big-endian" : "little-endian") +
                     (v.nanoseconds ? ", nanoseconds" : ", microseconds"));
        auto fromPcap = collectFile(classicPcap(frames, v), "same.pcap");
        ASSERT_TRUE(fromPcap.ok()) << fromPcap.error().text();
        // The text report and the JSON are compared as well as the data, so a difference that
        // shows up just in the output also fails.
        EXPECT_EQ(*fromPcap, *fromPcapng);
        EXPECT_EQ(discoveryReportText(*fromPcap), discoveryReportText(*fromPcapng));
        EXPECT_EQ(marshalIndentJSON(*fromPcap).value(), marshalIndentJSON(*fromPcapng).value());
    }
}

TEST(PcapReader, PacketsTimeStampsAndLengths) {
    // The empty frame makes a record with a header and no data. It must come back as a packet of
    // length 0 and not be taken for the end of the file.
    const std::vector<Bytes> frames = {plainFrame(60, 1), plainFrame(1514, 2), Bytes{}};
    for (const PcapVariant& v : variants) {
        auto reader = open(classicPcap(frames, v));
        ASSERT_TRUE(reader.ok()) << reader.error().text();
        EXPECT_EQ((*reader)->linkType(), CaptureReader::linkTypeEthernet);
        EXPECT_EQ((*reader)->interfaceCount(), 1u);
        CapturedPacket p;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // next gives true for a packet, false at the end and an error for damage. The fallback
            // of false makes an error fail here, and the fallback of true after the loop does the
            // same where a clean end is expected.
            ASSERT_TRUE((*reader)->next(p).value_or(false)) << i;
            EXPECT_EQ(Bytes(p.data.begin(), p.data.end()), frames[i]);
            EXPECT_EQ(p.originalLength, frames[i].size());
            const std::uint64_t seconds = 1'765'800'000 + i;
            // Time stamps stay in the unit of the file. For the second frame that is
            // 1765800001123456 in microseconds and 1765800001123456789 in nanoseconds.
            EXPECT_EQ(p.timestamp, v.nanoseconds ? seconds * 1'000'000'000 + 123'456'789
                                                 : seconds * 1'000'000 + 123'456);
        }
        EXPECT_FALSE((*reader)->next(p).value_or(true));
    }
}

TEST(PcapReader, HeaderErrorsSayWhatWasFound) {
    const Bytes good = classicPcap({plainFrame(60)});
    Bytes version3 = good;
    // The major version follows the four octets of the magic number, low octet first in this
    // little-endian file. The minor version stays 4, hence the 3.4 in the expected message.
    version3[4] = 3;
    // The low bits hold link type 1. The bits set above them must not turn the value into an
    // unknown link type.
    Bytes fcsBits = classicPcap({plainFrame(60)}, {false, false, 0x14000001});
    const struct {
        const char* name;
        Bytes file;
        std::string error;  // empty: no error
    } cases[] = {
        {"link type 105", classicPcap({plainFrame(60)}, {true, false, 105}),
         "pcap file with link type 105, not Ethernet (1)"},
        {"link type 0", classicPcap({plainFrame(60)}, {false, true, 0}),
         "pcap file with link type 0, not Ethernet (1)"},
        {"header cut short", Bytes(good.begin(), good.begin() + 10),
         "pcap file header cut short: 10 of 24 octets"},
        {"version 3", version3, "unsupported pcap version 3.4"},
        {"frame check sequence bits above the link type", fcsBits, ""},
        {"empty file", {}, "not a pcapng or pcap file (empty file)"},
        {"three octets", {0xd4, 0xc3, 0xb2}, "not a pcapng or pcap file (starts with d4 c3 b2)"},
        {"text", textBytes("hello world"), "not a pcapng or pcap file (starts with 68 65 6c 6c)"},
        {"swapped nanosecond magic cut", Bytes{0x4d, 0x3c, 0xb2, 0xa1, 2},
         "pcap file header cut short: 5 of 24 octets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = open(c.file);
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << r.error().text();
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().text(), c.error);
        }
    }
    // Through the file reading: the reader's words as they are.
    auto wrong = collectFile(classicPcap({plainFrame(60)}, {false, false, 105}), "wifi.pcap");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().text(), "pcap file with link type 105, not Ethernet (1)");
}

TEST(PcapReader, DamagedRecordsEndTheWalk) {
    LldpFrameOptions named;
    named.systemName = "first";
    const Bytes lldp = buildLLDPFrame(named);
    const Bytes cdp = buildCDPFrame(CdpFrameOptions{});
    const Bytes file = classicPcap({lldp, cdp});
    // Offset of the second record: 24 octets of file header, 16 of the first record's header, then
    // the first frame.
    const std::size_t secondRecord = 24 + 16 + lldp.size();

    Bytes huge = file;  // the second record claims more than the limit
    // One more than the limit, 4194305 or 0x00400001, which is the smallest length that must be
    // refused. It is stored as 01 00 40 00 at offset 8 of the record header, behind the two time
    // stamp fields.
    const std::uint32_t claimed = CaptureReader::maxBlockLength + 1;
    for (int i = 0; i < 4; ++i) {
        huge[secondRecord + 8 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(claimed >> (8 * i));
    }
    // The cuts fall on either side of the end of the 16-octet record header: 9 octets leave the
    // header incomplete, and 20 leave it whole with four octets of data.
    const struct {
        const char* name;
        Bytes file;
        std::string error;
    } cases[] = {
        {"record longer than the limit", huge, "record 2: captured length 4194305 exceeds limit"},
        {"record header cut", Bytes(file.begin(), file.begin() + secondRecord + 9),
         "record 2: truncated record header"},
        {"record data cut", Bytes(file.begin(), file.begin() + secondRecord + 20),
         "unexpected end of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = open(c.file);
        ASSERT_TRUE(reader.ok());
        CapturedPacket p;
        ASSERT_TRUE((*reader)->next(p).value_or(false));
        auto second = (*reader)->next(p);
        // Damage must be reported as an error. A plain false would look like the regular end of
        // the file.
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().text(), c.error);
        // The frame walk keeps what came before the damage.
        auto found = collectFile(c.file, "damaged.pcap");
        ASSERT_TRUE(found.ok());
        ASSERT_TRUE(found->LLDP);
        EXPECT_EQ(found->LLDP->SystemName, "first");
        // The CDP frame was in the damaged second record, so nothing of it may appear.
        EXPECT_FALSE(found->CDP);
    }
}

}  // namespace
}  // namespace kv::discovery
