// The pcapng files of the project's writer, read back by libpcap (the capture library
// that Wireshark's tools also build on), and classic pcap files written by libpcap, read
// by the project's reader: independent checks of both file layouts.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include "discovery/discovery.h"
#include "discovery/frame_builder.h"
#include "discovery/pcap_reader.h"
#include "discovery/pcapng_writer.h"
#include "discovery/sample_frames.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

using testframes::Bytes;

// Writes with a snap length of 1000 so that the 1514-octet frame is cut. libpcap must then see
// 1000 captured octets together with the original length of 1514.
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
            // A step of 1.5 seconds and one nanosecond changes the seconds, the fraction and its
            // last digit, so lost precision shows up. The second frame is at 1765800001.623456790.
            // The reading loop below has to repeat the same start and step.
            ts += 1'500'000'001ull;
        }
        // The file is closed, and the result checked, before libpcap opens it.
        ASSERT_TRUE(w->close().ok());
    }
    char err[PCAP_ERRBUF_SIZE] = {};
    // With nanosecond precision libpcap puts nanoseconds into tv_usec. The plain open call would
    // scale them down to microseconds and the comparison of the fraction would fail.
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
    // PCAP_ERROR_BREAK is libpcap's sign for the end of a saved file, so this rules out both a
    // surplus packet and a read error.
    EXPECT_EQ(pcap_next_ex(p, &h, &data), PCAP_ERROR_BREAK);
    pcap_close(p);
}

// libpcap's own classic pcap files (host byte order, microseconds and nanoseconds) decode
// to what the pcapng of the same frames decodes to.
TEST(PcapReaderLibpcap, ReadsLibpcapSaveFiles) {
    const std::vector<Bytes> frames = testframes::sampleCaptureFrames();
    testing::TempFile ng("reference.pcapng");
    ASSERT_TRUE(testframes::writeCapture(ng.path(), frames).ok());
    auto reference = collectDiscoveryProtocolsFromPcapng(ng.path());
    ASSERT_TRUE(reference.ok());
    ASSERT_TRUE(reference->LLDP && reference->CDP);
    for (const int precision : {PCAP_TSTAMP_PRECISION_MICRO, PCAP_TSTAMP_PRECISION_NANO}) {
        SCOPED_TRACE(precision);
        testing::TempFile tmp("libpcap.pcap");
        // A dead handle captures nothing. It supplies the link type, snap length and precision
        // that pcap_dump_open writes into the file header.
        pcap_t* dead = pcap_open_dead_with_tstamp_precision(DLT_EN10MB, 65535, precision);
        ASSERT_NE(dead, nullptr);
        pcap_dumper_t* dumper = pcap_dump_open(dead, tmp.path().c_str());
        ASSERT_NE(dumper, nullptr) << pcap_geterr(dead);
        long seconds = 1'765'800'000;
        for (const Bytes& f : frames) {
            pcap_pkthdr h{};
            h.ts.tv_sec = seconds++;
            h.ts.tv_usec = 999;  // nanoseconds in the nanosecond variant
            h.caplen = static_cast<bpf_u_int32>(f.size());
            h.len = h.caplen;
            // pcap_dump has the signature of a packet callback, so the dumper is passed as its
            // u_char user argument.
            pcap_dump(reinterpret_cast<u_char*>(dumper), &h, f.data());
        }
        // Closing the dumper writes out buffered data and has to happen before the file is read
        // below.
        pcap_dump_close(dumper);
        pcap_close(dead);

        auto source = FileSource::open(tmp.path());
        ASSERT_TRUE(source.ok());
        auto reader = openCaptureReader(std::move(*source));
        ASSERT_TRUE(reader.ok()) << reader.error().text();
        CapturedPacket p;
        ASSERT_TRUE((*reader)->next(p).value_or(false));
        EXPECT_EQ(Bytes(p.data.begin(), p.data.end()), frames[0]);
        const std::uint64_t perSecond =
            precision == PCAP_TSTAMP_PRECISION_NANO ? 1'000'000'000ull : 1'000'000ull;
        // The first packet shows that the resolution was recognized: 1765800000000999 in
        // microseconds, 1765800000000000999 in nanoseconds.
        EXPECT_EQ(p.timestamp, 1'765'800'000ull * perSecond + 999);

        auto decoded = collectDiscoveryProtocolsFromPcapng(tmp.path());
        ASSERT_TRUE(decoded.ok()) << decoded.error().text();
        // The time stamps here are not those of the reference file, so this equality also relies
        // on the collected data not depending on them.
        EXPECT_EQ(*decoded, *reference);
    }
}

}  // namespace
}  // namespace kv::discovery
