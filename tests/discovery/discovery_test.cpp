/*
 * Checks the search of a capture for the first usable LLDP and the first usable CDP frame. Most
 * tests write built frames to a temporary file, run collectDiscoveryProtocolsFromPcapng on it and
 * compare the reported system names, as frames carry different names to tell them apart. One test
 * drives a PcapngReader itself to see where the search stops reading, and one feeds frames
 * straight to noteUsableFrame without a file. The rest cover the frame limit, damaged files, link
 * types, interface names, kept TLV lists and error texts.
 */
#include "discovery/discovery.h"

#include <gtest/gtest.h>

#include "discovery/frame_builder.h"
#include "discovery/pcapng_reader.h"
#include "discovery/pcapng_writer.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

using namespace testframes;

Bytes lldpNamed(const std::string& name) {
    LldpFrameOptions o;
    o.systemName = name;
    return buildLLDPFrame(o);
}

// The name travels in the device ID TLV, which is reported as the system name when the frame has
// no system name TLV.
Bytes cdpNamed(const std::string& name) {
    CdpFrameOptions o;
    o.deviceId = name;
    return buildCDPFrame(o);
}

// A failed write comes back as the error of the result, so the check on ok() in the calling test
// covers writing as well as reading.
kv::Result<OutputData> collect(const std::vector<Bytes>& frames) {
    testing::TempFile tmp("capture.pcapng");
    if (auto s = writeCapture(tmp.path(), frames); !s.ok()) {
        return s.error();
    }
    return collectDiscoveryProtocolsFromPcapng(tmp.path());
}

// "-" stands for a protocol that was not found, which keeps it apart from a frame that was found
// with an empty system name.
std::string lldpName(const OutputData& d) {
    return d.LLDP ? d.LLDP->SystemName : "-";
}
std::string cdpName(const OutputData& d) {
    return d.CDP ? d.CDP->SystemName : "-";
}

// Usability is decided before a frame can win. The bad frames carry the name "broken" and come
// first in their row, so that name would show up if one of them were accepted.
TEST(CollectDiscovery, FirstUsableFrameOfEachProtocolWins) {
    // An LLDP frame that is not usable (no End TLV) and a CDP frame of version 3.
    const Bytes badLLDP = lldpFrame(join(
        {lldpChassisId(4, "c"), lldpPortId(5, "p"), lldpTTL(1), lldpTlv(5, textBytes("broken"))}));
    const Bytes badCDP = cdpFrame(cdpTextTlv(1, "broken"), 3);
    struct Case {
        const char* name;
        std::vector<Bytes> frames;
        std::string lldp;
        std::string cdp;
    };
    // In the "first of each" row the frames named "b" and "c2" are usable too, but they come
    // second and must not replace the earlier finds.
    const Case cases[] = {
        {"nothing", {plainFrame(100), plainFrame(200)}, "-", "-"},
        {"no frames", {}, "-", "-"},
        {"LLDP only", {plainFrame(100), lldpNamed("a")}, "a", "-"},
        {"CDP only", {cdpNamed("c1")}, "-", "c1"},
        {"first of each",
         {lldpNamed("a"), cdpNamed("c1"), lldpNamed("b"), cdpNamed("c2")},
         "a",
         "c1"},
        {"unusable frames are passed over",
         {badLLDP, badCDP, lldpNamed("b"), cdpNamed("c2")},
         "b",
         "c2"},
        {"CDP version 1", {cdpFrame(cdpTextTlv(1, "v1"), 1)}, "-", "v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = collect(c.frames);
        ASSERT_TRUE(got.ok()) << got.error().text();
        EXPECT_EQ(lldpName(*got), c.lldp);
        EXPECT_EQ(cdpName(*got), c.cdp);
    }
}

TEST(CollectDiscovery, ShortManagementAddressFrameStillWins) {
    // The first usable LLDP frame has a damaged Management Address TLV before its
    // system name; it is the result, and the later complete frame is not examined.
    const Bytes damaged = lldpFrame(join({lldpChassisId(4, "c"), lldpPortId(5, "p"), lldpTTL(1),
                                          lldpTlv(8, Bytes{5, 1, 10, 0, 0, 1, 2, 0}),
                                          lldpTlv(5, textBytes("lost")), lldpEnd()}));
    auto got = collect({damaged, lldpNamed("complete")});
    ASSERT_TRUE(got.ok());
    ASSERT_TRUE(got->LLDP);
    // Neither "lost", which stands behind the damage in the same frame, nor "complete", which
    // stands in a later frame.
    EXPECT_EQ(got->LLDP->SystemName, "");
}

TEST(CollectDiscovery, AtMost25000FramesAreExamined) {
    // With one frame less than the limit in front, the LLDP frame is the last one examined; with
    // the full limit in front, it is the first one left out.
    for (std::size_t before : {maxExaminedFrames - 1, maxExaminedFrames}) {
        SCOPED_TRACE(before);
        std::vector<Bytes> frames(before, plainFrame(60));
        frames.push_back(lldpNamed("late"));
        auto got = collect(frames);
        ASSERT_TRUE(got.ok());
        EXPECT_EQ(lldpName(*got), before < maxExaminedFrames ? "late" : "-");
    }
}

// Uses the reader directly, because its position after the call is what shows how far the search
// has read.
TEST(CollectDiscovery, StopsReadingOnceBothAreFound) {
    testing::TempFile tmp("stop.pcapng");
    ASSERT_TRUE(writeCapture(tmp.path(),
                             {cdpNamed("c"), lldpNamed("l"), plainFrame(77), lldpNamed("later")})
                    .ok());
    auto source = FileSource::open(tmp.path());
    ASSERT_TRUE(source.ok());
    auto reader = PcapngReader::create(std::move(*source));
    ASSERT_TRUE(reader.ok());
    const OutputData d = collectDiscoveryProtocols(*reader);
    EXPECT_EQ(lldpName(d), "l");
    EXPECT_EQ(cdpName(d), "c");
    CapturedPacket next;
    // value_or(false) turns a read error into the same failure as the end of the file, so next
    // holds a packet in the line below.
    ASSERT_TRUE(reader->next(next).value_or(false));
    // The length 77 marks the plain frame. Had the search read one frame too many, the packet here
    // would be the LLDP frame named "later".
    EXPECT_EQ(next.data.size(), 77u);  // the frame right after the second find
}

TEST(CollectDiscovery, DamagedRestOfTheFileKeepsWhatWasFound) {
    testing::TempFile tmp("cut.pcapng");
    ASSERT_TRUE(writeCapture(tmp.path(), {lldpNamed("l"), cdpNamed("c")}).ok());
    std::string bytes = testing::readFile(tmp.path());
    // Only the end of the file is missing, so the LLDP frame in front can still be read. The
    // damage ends the search without turning the result into an error.
    bytes.resize(bytes.size() - 10);  // the CDP frame's block is cut
    testing::writeFile(tmp.path(), Bytes(bytes.begin(), bytes.end()));
    auto got = collectDiscoveryProtocolsFromPcapng(tmp.path());
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(lldpName(*got), "l");
    EXPECT_EQ(cdpName(*got), "-");
}

TEST(CollectDiscovery, OtherLinkTypesAreNotDecodedAsEthernet) {
    testing::TempFile tmp("linktype.pcapng");
    auto w = PcapngWriter::create(tmp.path(), 105);  // IEEE 802.11
    ASSERT_TRUE(w.ok());
    // A complete LLDP frame that would be found in an Ethernet capture; the link type alone keeps
    // it out of the result.
    const Bytes f = lldpNamed("l");
    ASSERT_TRUE(w->writePacket(0, f, static_cast<std::uint32_t>(f.size())).ok());
    ASSERT_TRUE(w->close().ok());
    auto got = collectDiscoveryProtocolsFromPcapng(tmp.path());
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, OutputData{});
}

TEST(CollectDiscovery, InterfaceOfEachFrameWhenTheCaptureHoldsSeveral) {
    const PcapngInterface two[] = {{1, 262144, "eth0"}, {1, 262144, "eth1"}};
    const PcapngInterface twoUnnamed[] = {{1, 262144, ""}, {1, 262144, ""}};
    const PcapngInterface one[] = {{1, 262144, "eth0"}};
    // With several interfaces the name is reported, or "#" and the index when the name is empty.
    // With a single one the field stays empty, although that interface is called "eth0". The two
    // protocols use interfaces 1 and 0 in the first row and 0 and 1 in the second, so a mix-up
    // between them would be noticed.
    const struct {
        const char* name;
        std::span<const PcapngInterface> interfaces;
        std::uint32_t lldpFrom, cdpFrom;
        std::string lldp, cdp;
        bool raw;
    } cases[] = {
        {"two named interfaces", two, 1, 0, "eth1", "eth0", false},
        {"two without names", twoUnnamed, 0, 1, "#0", "#1", true},
        {"one interface: no interface named", one, 0, 0, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFile tmp("interfaces.pcapng");
        {
            // The inner block ends the writer's life, after a checked close, before the same file
            // is read back.
            auto w = PcapngWriter::create(tmp.path(), c.interfaces);
            ASSERT_TRUE(w.ok());
            const Bytes l = lldpNamed("l");
            const Bytes d = cdpNamed("c");
            ASSERT_TRUE(
                w->writePacket(1, l, static_cast<std::uint32_t>(l.size()), c.lldpFrom).ok());
            ASSERT_TRUE(w->writePacket(2, d, static_cast<std::uint32_t>(d.size()), c.cdpFrom).ok());
            ASSERT_TRUE(w->close().ok());
        }
        auto got = collectDiscoveryProtocolsFromPcapng(tmp.path(), CollectOptions{c.raw});
        ASSERT_TRUE(got.ok());
        ASSERT_TRUE(got->LLDP && got->CDP);
        EXPECT_EQ(got->LLDP->Interface, c.lldp);
        EXPECT_EQ(got->CDP->Interface, c.cdp);
        // The TLV lists are kept only when asked for, as the frames carry them.
        EXPECT_EQ(got->LLDP->RawTLVs.has_value(), c.raw);
        EXPECT_EQ(got->CDP->RawTLVs.has_value(), c.raw);
        if (c.raw) {
            const Bytes l = lldpNamed("l");
            // The TLVs begin after 6 + 6 + 2 octets of Ethernet header and run to the end of the
            // frame, End TLV included, because lldpFrame adds no padding.
            EXPECT_EQ(*got->LLDP->RawTLVs, Bytes(l.begin() + 14, l.end()));
            const Bytes d = cdpNamed("c");
            // 26 is 14 octets of Ethernet header, 8 of LLC and SNAP and 4 of CDP header. The end
            // is taken from the list's own size, since cdpFrame may put padding behind the TLVs.
            EXPECT_EQ(
                *got->CDP->RawTLVs,
                Bytes(d.begin() + 26,
                      d.begin() + 26 + static_cast<std::ptrdiff_t>(got->CDP->RawTLVs->size())));
        }
    }
}

// The flags gather over the frames of a row: a usable frame sets the flag of its protocol, and an
// unusable one changes nothing, whether it comes before or after.
TEST(CollectDiscovery, SeenProtocolsFollowTheUsableFrameRules) {
    // Lacks the End TLV and is therefore not usable.
    const Bytes badLLDP = lldpFrame(join({lldpChassisId(4, "c"), lldpPortId(5, "p"), lldpTTL(1)}));
    const Bytes badCDP = cdpFrame(cdpTextTlv(1, "x"), 3);
    const struct {
        const char* name;
        std::vector<Bytes> frames;
        bool lldp, cdp;
    } cases[] = {
        {"nothing usable", {plainFrame(60), badLLDP, badCDP}, false, false},
        {"LLDP only", {badCDP, lldpNamed("l")}, true, false},
        {"both", {cdpNamed("c"), plainFrame(60), lldpNamed("l")}, true, true},
        {"a later unusable frame does not undo", {lldpNamed("l"), badLLDP}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeenProtocols seen;
        for (const Bytes& f : c.frames) {
            noteUsableFrame(f, seen);
        }
        EXPECT_EQ(seen.lldp, c.lldp);
        EXPECT_EQ(seen.cdp, c.cdp);
        EXPECT_EQ(seen.both(), c.lldp && c.cdp);
    }
}

TEST(CollectDiscovery, Errors) {
    auto missing = collectDiscoveryProtocolsFromPcapng("/nonexistent-jackprobe/missing.pcapng");
    ASSERT_FALSE(missing.ok());
    // rfind with start 0 equals 0 only if the text begins with this prefix. What follows is the
    // system's own message, which the test leaves open.
    EXPECT_EQ(missing.error().text().rfind("open /nonexistent-jackprobe/missing.pcapng: ", 0), 0u)
        << missing.error().text();

    testing::TempFile text("not-a-capture.txt");
    // The first four letters, "hell", are the octets 68 65 6c 6c that the error text below quotes.
    testing::writeFile(text.path(), textBytes("hello, this is text\n"));
    auto notPcapng = collectDiscoveryProtocolsFromPcapng(text.path());
    ASSERT_FALSE(notPcapng.ok());
    // The reader's own words, without the name of a function in front.
    EXPECT_EQ(notPcapng.error().text(), "not a pcapng or pcap file (starts with 68 65 6c 6c)");
}

}  // namespace
}  // namespace kv::discovery
