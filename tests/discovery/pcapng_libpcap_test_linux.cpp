// The pcapng files of the project's writer, read back by libpcap (the capture library
// that Wireshark's tools also build on): an independent check of the file layout.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include "discovery/frame_builder.h"
#include "discovery/pcapng_writer.h"
#include "discovery/sample_frames.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

using testframes::Bytes;

TEST(PcapngWriterLibpcap, LibpcapReadsEveryFrame) {
    testing::TempFile tmp("libpcap.pcapng");
    std::vector<Bytes> frames = testframes::sampleCaptureFrames();
    frames.push_back(testframes::plainFrame(61, 5));  // needs padding
    frames.push_back(testframes::plainFrame(1514, 6));
    {
        auto w = PcapngWriter::create(tmp.path(), 1, 1000);
        ASSERT_TRUE(w.ok());
        std::uint64_t ts = 1'765'800'000'123'456'789ull;
        for (const Bytes& f : frames) {
            ASSERT_TRUE(w->writePacket(ts, f, static_cast<std::uint32_t>(f.size())).ok());
            ts += 1'500'000'001ull;
        }
        ASSERT_TRUE(w->close().ok());
    }
    char err[PCAP_ERRBUF_SIZE] = {};
    pcap_t* p = pcap_open_offline_with_tstamp_precision(tmp.path().c_str(),
                                                        PCAP_TSTAMP_PRECISION_NANO, err);
    ASSERT_NE(p, nullptr) << err;
    EXPECT_EQ(pcap_datalink(p), DLT_EN10MB);
    EXPECT_EQ(pcap_snapshot(p), 1000);
    pcap_pkthdr* h = nullptr;
    const u_char* data = nullptr;
    std::uint64_t ts = 1'765'800'000'123'456'789ull;
    for (const Bytes& f : frames) {
        ASSERT_EQ(pcap_next_ex(p, &h, &data), 1) << pcap_geterr(p);
        const std::size_t captured = std::min<std::size_t>(f.size(), 1000);
        ASSERT_EQ(h->caplen, captured);
        EXPECT_EQ(h->len, f.size());
        EXPECT_EQ(Bytes(data, data + h->caplen), Bytes(f.begin(), f.begin() + captured));
        EXPECT_EQ(static_cast<std::uint64_t>(h->ts.tv_sec), ts / 1'000'000'000ull);
        EXPECT_EQ(static_cast<std::uint64_t>(h->ts.tv_usec), ts % 1'000'000'000ull);
        ts += 1'500'000'001ull;
    }
    EXPECT_EQ(pcap_next_ex(p, &h, &data), PCAP_ERROR_BREAK);
    pcap_close(p);
}

}  // namespace
}  // namespace kv::discovery
