/*
 * Exercises a pcapng reader and writer. For the reader, helpers append hand-built blocks to a byte
 * buffer in either byte order, and the reader then runs over that buffer in memory. For the
 * writer, packets go to a temporary file that the same reader opens again. Blocks are stored in
 * the order of the helper calls, so a well-formed buffer starts with a section header, followed by
 * the interfaces and then the packets that refer to them. Damaged input is made by patching octets
 * at fixed offsets, which ties those tests to the layout the helpers write.
 */
#include "discovery/pcapng_reader.h"

#include <gtest/gtest.h>

#include "discovery/frame_builder.h"
#include "discovery/pcapng_writer.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

using testframes::Bytes;

// Assembles pcapng blocks in either byte order.
class BlockWriter {
  public:
    explicit BlockWriter(bool bigEndian) : big_(bigEndian) {}
    // Shifts make the result independent of the host's own byte order: 0x1a2b becomes 1a 2b in
    // big-endian and 2b 1a in little-endian.
    BlockWriter& u16(std::uint16_t v) {
        if (big_) {
            b_.push_back(static_cast<std::uint8_t>(v >> 8));
            b_.push_back(static_cast<std::uint8_t>(v));
        } else {
            b_.push_back(static_cast<std::uint8_t>(v));
            b_.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        return *this;
    }
    // Built from two u16 calls, so both the halves and the octets inside them are swapped:
    // 0x1a2b3c4d becomes 1a 2b 3c 4d, or 4d 3c 2b 1a in little-endian.
    BlockWriter& u32(std::uint32_t v) {
        return big_ ? u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v))
                    : u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
    }
    // Pads the whole body to a multiple of 4, not just `b`. This equals padding `b` alone as long
    // as the body was aligned before the call. The padding is not counted anywhere, so a caller
    // that needs the true length writes it first.
    BlockWriter& raw(const Bytes& b) {
        b_.insert(b_.end(), b.begin(), b.end());
        while (b_.size() % 4 != 0) {
            b_.push_back(0);
        }
        return *this;
    }
    // Wraps the body written so far into a block of `type` and appends it to `out`.
    void blockTo(Bytes& out, std::uint32_t type) {
        // 12 octets of framing: type, leading length and trailing length, 4 each. The body is not
        // padded here, so it must already be a multiple of 4 long.
        const auto total = static_cast<std::uint32_t>(b_.size() + 12);
        Bytes body = std::move(b_);
        // The same buffer is filled again with the framed block, so it is emptied explicitly
        // instead of relying on its moved-from state.
        b_.clear();
        u32(type).u32(total);
        b_.insert(b_.end(), body.begin(), body.end());
        u32(total);
        out.insert(out.end(), b_.begin(), b_.end());
        // Leaves the writer empty, ready for another block.
        b_.clear();
    }

  private:
    bool big_;
    Bytes b_;
};

// The magic goes through the same writer as the other fields, so its octet order tells the reader
// which order the section uses. The block type 0x0a0d0d0a reads the same both ways and can be
// recognised before the order is known. Without options the block is 16 + 12 = 28 octets long.
void sectionHeader(Bytes& out, bool big, const Bytes& options = {}) {
    BlockWriter w(big);
    w.u32(0x1a2b3c4d).u16(1).u16(0).u32(0xffffffff).u32(0xffffffff).raw(options);
    w.blockTo(out, 0x0a0d0d0a);
}

// A snapLen of 0 sets no limit. The interface gets its ID from its position among the interface
// blocks of the section, so the order of calls matters.
void interface(Bytes& out, bool big, std::uint16_t linkType, std::uint32_t snapLen = 0) {
    BlockWriter w(big);
    // Options: if_name "eth0", then the end of options.
    w.u16(linkType).u16(0).u32(snapLen).u16(2).u16(4).raw(testframes::textBytes("eth0"));
    w.u16(0).u16(0);
    w.blockTo(out, 1);
}

// Refers to interface 0, so an interface must precede it in the section. The original length is
// written as 10 more than the captured one, which keeps the two fields distinct. The captured
// length sits at octet 20 of the block: 8 of type and length, then 12 of interface ID and
// timestamp.
void enhanced(Bytes& out, bool big, const Bytes& frame, std::uint32_t tsHigh = 1,
              std::uint32_t tsLow = 2) {
    BlockWriter w(big);
    w.u32(0).u32(tsHigh).u32(tsLow).u32(static_cast<std::uint32_t>(frame.size()));
    w.u32(static_cast<std::uint32_t>(frame.size() + 10)).raw(frame);
    // A comment option is skipped.
    w.u16(1).u16(3).raw(testframes::textBytes("hey")).u16(0).u16(0);
    w.blockTo(out, 6);
}

// This block kind has no captured length. The reader has to derive it from the original length,
// the snap length of the interface and the room in the block. The frame is written whole here,
// even when the snap length is smaller.
void simple(Bytes& out, bool big, const Bytes& frame, std::uint32_t originalLength) {
    BlockWriter w(big);
    w.u32(originalLength).raw(frame);
    w.blockTo(out, 3);
}

// Unlike the enhanced block, the interface ID takes 16 bits here and is followed by a 16-bit drop
// count.
void obsolete(Bytes& out, bool big, const Bytes& frame) {
    BlockWriter w(big);
    w.u16(0).u16(0).u32(0).u32(5).u32(static_cast<std::uint32_t>(frame.size()));
    w.u32(static_cast<std::uint32_t>(frame.size())).raw(frame);
    w.blockTo(out, 2);
}

// The 37 octets are padded to 40, giving a block of 52. The reader can get past it by its length
// alone.
void unknown(Bytes& out, bool big) {
    BlockWriter w(big);
    w.raw(Bytes(37, 0x5a));
    w.blockTo(out, 0x00000bad);
}

// Creating the reader already checks the section header, so a file that is not pcapng fails here
// and not at the first next().
kv::Result<PcapngReader> readerOver(const Bytes& file) {
    return PcapngReader::create(std::make_unique<MemorySource>(file));
}

// A reader of the file the writer wrote (an open failure comes back as the error).
kv::Result<PcapngReader> readerOfFile(const std::string& path) {
    auto source = FileSource::open(path);
    if (!source.ok()) {
        return source.error();
    }
    // Ownership of the opened source passes to the reader.
    return PcapngReader::create(std::move(*source));
}

// Reads until next() reports the end or an error. Frames read before an error are still returned,
// and `error` is written only on failure, so a value the caller put there survives a clean end.
std::vector<Bytes> readAll(PcapngReader& r, kv::Error* error = nullptr) {
    std::vector<Bytes> frames;
    CapturedPacket p;
    for (;;) {
        auto more = r.next(p);
        if (!more.ok()) {
            if (error != nullptr) {
                *error = more.error();
            }
            break;
        }
        if (!*more) {
            break;
        }
        // The octets are copied because `p` is filled again by the following next().
        frames.emplace_back(p.data.begin(), p.data.end());
    }
    return frames;
}

// Two of the sizes are not multiples of 4, so padding comes into play: 61 octets take three zeros
// and 99 take one.
const Bytes f1 = testframes::plainFrame(61, 1);
const Bytes f2 = testframes::plainFrame(64, 2);
const Bytes f3 = testframes::plainFrame(99, 3);

// The unknown block stands before the interface and must not shift interface numbering or end the
// read. All three packet block kinds then have to yield their frames in file order.
TEST(PcapngReader, BlockKindsInBothByteOrders) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Bytes file;
        sectionHeader(file, big, Bytes{0x00, 0x00, 0x00, 0x00});  // end-of-options option
        unknown(file, big);
        // Of the three frames only f3, with 99 octets, is longer than this snap length of 80. The
        // other two come back whole.
        interface(file, big, 1, 80);
        enhanced(file, big, f1);
        simple(file, big, f3, static_cast<std::uint32_t>(f3.size()));  // cut to the snap length
        obsolete(file, big, f2);
        auto r = readerOver(file);
        ASSERT_TRUE(r.ok()) << r.error().text();
        kv::Error err;
        const auto frames = readAll(*r, &err);
        EXPECT_EQ(err.text(), "");
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0], f1);
        EXPECT_EQ(frames[1], Bytes(f3.begin(), f3.begin() + 80));
        EXPECT_EQ(frames[2], f2);
        EXPECT_EQ(r->linkType(), 1);
    }
}

// The second section changes the byte order, and its packets refer to its own interface 0. The
// link type reported after reading both is still 1, from the first interface, not 113.
TEST(PcapngReader, SeveralSectionsKeepTheFirstInterfacesLinkType) {
    Bytes file;
    sectionHeader(file, true);
    interface(file, true, 1);
    enhanced(file, true, f1);
    sectionHeader(file, false);
    interface(file, false, 113);
    enhanced(file, false, f2);
    simple(file, false, f3, static_cast<std::uint32_t>(f3.size()));
    auto r = readerOver(file);
    ASSERT_TRUE(r.ok());
    const auto frames = readAll(*r);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], f2);
    EXPECT_EQ(frames[2], f3);
    EXPECT_EQ(r->linkType(), 1);
}

// The block carries 99 octets of data but states an original length of 20. The smaller number
// wins, so 20 octets come back and the rest counts as padding.
TEST(PcapngReader, SimplePacketKeepsOriginalLengthWhenShorterThanData) {
    Bytes file;
    sectionHeader(file, false);
    interface(file, false, 1);
    simple(file, false, f3, 20);
    auto r = readerOver(file);
    ASSERT_TRUE(r.ok());
    const auto frames = readAll(*r);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 20u);
}

TEST(PcapngReader, NotPcapng) {
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes badMagic;
    sectionHeader(badMagic, false);
    // Octet 8 follows the type and the length, and is the first octet of the byte-order magic.
    badMagic[8] = 0x00;
    Bytes version2;
    sectionHeader(version2, false);
    // Octet 12 is the low octet of the little-endian major version, which changes from 1 to 2.
    version2[12] = 2;
    Bytes oddLength;
    sectionHeader(oddLength, false);
    // Octet 4 is the low octet of the total length, so 28 becomes 29.
    oddLength[4] = 29;
    // The last case announces 28 octets but ends after 10, in the middle of the magic.
    const Case cases[] = {
        {"empty", {}},
        {"text", testframes::textBytes("this is not a capture file at all\n")},
        {"classic pcap", Bytes{0xd4, 0xc3, 0xb2, 0xa1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bad byte-order magic", badMagic},
        {"major version 2", version2},
        {"length not a multiple of 4", oddLength},
        {"section header cut", Bytes{0x0a, 0x0d, 0x0d, 0x0a, 28, 0, 0, 0, 0x4d, 0x3c}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = readerOver(c.file);
        ASSERT_FALSE(r.ok());
        EXPECT_FALSE(r.error().text().empty());
    }
}

// The section header is intact, so the reader is created without error. The good packet must still
// be delivered before the damage is reported.
TEST(PcapngReader, DamagedBlocksAfterTheHeaderAreErrors) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;  // applied after one good packet
        const char* wantError;
    };
    const Case cases[] = {
        {"truncated block",
         [](Bytes& f) {
             // The 6 octets removed take the trailing length and the last two octets of the body.
             enhanced(f, false, f2);
             f.resize(f.size() - 6);
         },
         "unexpected end of file"},
        {"truncated header",
         [](Bytes& f) {
             // Three octets are fewer than the 8 that hold type and length, but more than none, so
             // this is not a clean end of file.
             f.insert(f.end(), {6, 0, 0});
         },
         "truncated block header"},
        {"length beyond the limit",
         [](Bytes& f) {
             // The little-endian length is 0x7f000000. It is a multiple of 4, so the limit is what
             // rejects it, and that must happen before the missing body is noticed.
             f.insert(f.end(), {6, 0, 0, 0, 0, 0, 0, 0x7f, 0, 0, 0, 0});
         },
         "exceeds limit"},
        {"length below 12",
         [](Bytes& f) {
             // A length of 8 is aligned but smaller than the 12 octets of framing, so the body
             // length would come out negative.
             f.insert(f.end(), {6, 0, 0, 0, 8, 0, 0, 0});
         },
         "invalid length"},
        {"trailing length differs",
         [](Bytes& f) {
             enhanced(f, false, f2);
             // Flips one bit in the low octet of the trailing length. The difference is 4, so the
             // value stays a multiple of 4 and only the comparison with the leading length can
             // catch it.
             f[f.size() - 4] ^= 0x04;
         },
         "trailing length mismatch"},
        {"captured length larger than the block",
         [](Bytes& f) {
             const std::size_t at = f.size();
             enhanced(f, false, f2);
             // Octet 20 is the low octet of the captured length, which grows from 64 to 255, more
             // than the block has left.
             f[at + 20] = 0xff;
         },
         "exceeds the block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        sectionHeader(file, false);
        interface(file, false, 1);
        enhanced(file, false, f1);
        c.damage(file);
        auto r = readerOver(file);
        ASSERT_TRUE(r.ok());
        kv::Error err;
        const auto frames = readAll(*r, &err);
        EXPECT_EQ(frames.size(), 1u);
        EXPECT_NE(err.text().find(c.wantError), std::string::npos) << err.text();
    }
}

TEST(PcapngReader, HugeUnknownBlockIsSkippedWithoutBuffering) {
    // An unknown block longer than the packet-block limit is passed over.
    Bytes file;
    sectionHeader(file, false);
    interface(file, false, 1);
    BlockWriter w(false);
    // The body alone exceeds the limit, whatever the framing adds. Finding the packet behind it
    // shows that the reader landed exactly on the next block.
    w.raw(Bytes(CaptureReader::maxBlockLength + 64, 1));
    w.blockTo(file, 0x40000001);
    enhanced(file, false, f1);
    auto r = readerOver(file);
    ASSERT_TRUE(r.ok());
    const auto frames = readAll(*r);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], f1);
}

TEST(PcapngReader, BlockCountIsBounded) {
    // Blocks that hold no packet cost no frame of the walk's bound, so a file of them
    // is cut off by a bound of its own: a packet after too many blocks is not reached.
    const struct {
        // Section header, interface and packet count as blocks too. With a bound of 100000, 99997
        // unknown blocks make the packet number 100000 and it is read; one more makes it number
        // 100001.
        const char* name;
        std::size_t unknownBlocks;  // between the interface and the packet
        bool reached;
    } cases[] = {
        {"packet as the last allowed block", PcapngReader::maxBlocks - 3, true},
        {"packet one block too far", PcapngReader::maxBlocks - 2, false},
        {"packet far behind", PcapngReader::maxBlocks * 2, false},
    };
    Bytes tiny;
    BlockWriter(false).blockTo(tiny, 0x00000bad);  // 12 octets, no body
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        sectionHeader(file, false);
        interface(file, false, 1);
        // The extra 200 octets leave room for the packet block, so appending does not reallocate
        // this large buffer.
        file.reserve(file.size() + c.unknownBlocks * tiny.size() + 200);
        for (std::size_t i = 0; i < c.unknownBlocks; ++i) {
            file.insert(file.end(), tiny.begin(), tiny.end());
        }
        enhanced(file, false, f1);
        auto r = readerOver(file);
        ASSERT_TRUE(r.ok());
        // readAll leaves this value alone on a clean end, so "none" tells that apart from an
        // error.
        kv::Error err("none");
        const auto frames = readAll(*r, &err);
        EXPECT_EQ(frames.size(), c.reached ? 1u : 0u);
        // The number is spelled out in the message, so a change of maxBlocks needs a change here.
        EXPECT_EQ(err.text(), c.reached ? "none" : "more than 100000 blocks");
    }
}

TEST(PcapngWriter, RoundTripThroughTheReader) {
    testing::TempFile tmp("writer.pcapng");
    {
        auto w = PcapngWriter::create(tmp.path(), 1, 100);
        ASSERT_TRUE(w.ok()) << w.error().text();
        // The timestamp does not fit in 32 bits, so both halves of the stored value matter, and it
        // must come back exact to the last digit.
        ASSERT_TRUE(w->writePacket(1'700'000'000'123'456'789ull, f1, 61).ok());
        ASSERT_TRUE(w->writePacket(5, f3, 1500).ok());  // cut to the snap length of 100
        ASSERT_TRUE(w->writePacket(6, Bytes{}, 0).ok());
        ASSERT_TRUE(w->close().ok());
        // After close() a write is refused, while a second close() still succeeds.
        EXPECT_FALSE(w->writePacket(7, f1, 61).ok());
        EXPECT_TRUE(w->close().ok());
    }
    const std::string bytes = testing::readFile(tmp.path());
    EXPECT_EQ(bytes.size() % 4, 0u);
    auto r = readerOfFile(tmp.path());
    ASSERT_TRUE(r.ok()) << r.error().text();
    CapturedPacket p;
    // value_or(false) turns a read error into a failed assertion, the same as an early end.
    ASSERT_TRUE(r->next(p).value_or(false));
    EXPECT_EQ(Bytes(p.data.begin(), p.data.end()), f1);
    EXPECT_EQ(p.timestamp, 1'700'000'000'123'456'789ull);
    EXPECT_EQ(p.originalLength, 61u);
    ASSERT_TRUE(r->next(p).value_or(false));
    EXPECT_EQ(p.data.size(), 99u);  // the frame is shorter than the snap length
    EXPECT_EQ(p.originalLength, 1500u);
    ASSERT_TRUE(r->next(p).value_or(false));
    EXPECT_TRUE(p.data.empty());
    // value_or(true) makes an error fail as well, so this passes only at a clean end of file.
    EXPECT_FALSE(r->next(p).value_or(true));
    EXPECT_EQ(r->linkType(), 1);
}

TEST(PcapngWriter, SnapLengthCutsLongFrames) {
    testing::TempFile tmp("snap.pcapng");
    auto w = PcapngWriter::create(tmp.path(), 1, 64);
    ASSERT_TRUE(w.ok());
    const Bytes big = testframes::plainFrame(1514, 9);
    ASSERT_TRUE(w->writePacket(1, big, 1514).ok());
    ASSERT_TRUE(w->close().ok());
    auto r = readerOfFile(tmp.path());
    ASSERT_TRUE(r.ok()) << r.error().text();
    CapturedPacket p;
    ASSERT_TRUE(r->next(p).value_or(false));
    // Data is cut to the first 64 octets while the original length stays 1514, so a reader can
    // tell that the frame was cut.
    EXPECT_EQ(Bytes(p.data.begin(), p.data.end()), Bytes(big.begin(), big.begin() + 64));
    EXPECT_EQ(p.originalLength, 1514u);
}

TEST(PcapngWriter, NamedInterfacesNumberTheirPackets) {
    testing::TempFile tmp("named.pcapng");
    // Link type, snap length and name of each interface. The second name has 13 octets and needs
    // padding in its option.
    const PcapngInterface interfaces[] = {{1, 262144, "eth0"}, {1, 64, "a-longer-name"}};
    {
        auto w = PcapngWriter::create(tmp.path(), interfaces);
        ASSERT_TRUE(w.ok()) << w.error().text();
        // The last argument picks the interface. Interface 1 is used first, so an ID that merely
        // counted packets would not match.
        ASSERT_TRUE(w->writePacket(1, f1, 61, 1).ok());
        ASSERT_TRUE(w->writePacket(2, f3, 99, 0).ok());
        // The refused packet does not spoil the writer: close() below still succeeds.
        EXPECT_FALSE(w->writePacket(3, f1, 61, 2).ok());  // no third interface
        ASSERT_TRUE(w->close().ok());
    }
    auto r = readerOfFile(tmp.path());
    ASSERT_TRUE(r.ok()) << r.error().text();
    CapturedPacket p;
    ASSERT_TRUE(r->next(p).value_or(false));
    EXPECT_EQ(p.interfaceId, 1u);
    EXPECT_EQ(p.data.size(), 61u);  // within that interface's snap length
    ASSERT_TRUE(r->next(p).value_or(false));
    EXPECT_EQ(p.interfaceId, 0u);
    EXPECT_EQ(r->interfaceCount(), 2u);
    EXPECT_EQ(r->interfaceName(0), "eth0");
    EXPECT_EQ(r->interfaceName(1), "a-longer-name");
    // An index past the last interface gives an empty name, not an error.
    EXPECT_EQ(r->interfaceName(2), "");
}

// Names and counts are checked after each packet because they describe the section being read.
// Crossing into the second section drops the count from 2 to 1 and clears the old name.
TEST(PcapngReader, InterfaceNamesBelongToTheirSection) {
    Bytes file;
    sectionHeader(file, true);
    interface(file, true, 1);  // named "eth0"
    interface(file, true, 1);
    enhanced(file, true, f1);
    sectionHeader(file, false);
    BlockWriter unnamed(false);  // no options at all
    unnamed.u16(1).u16(0).u32(0);
    unnamed.blockTo(file, 1);
    enhanced(file, false, f2);
    auto r = readerOver(file);
    ASSERT_TRUE(r.ok()) << r.error().text();
    CapturedPacket p;
    ASSERT_TRUE(r->next(p).value_or(false));
    EXPECT_EQ(r->interfaceCount(), 2u);
    EXPECT_EQ(r->interfaceName(0), "eth0");
    EXPECT_EQ(r->interfaceName(1), "eth0");
    ASSERT_TRUE(r->next(p).value_or(false));
    EXPECT_EQ(r->interfaceCount(), 1u);
    EXPECT_EQ(r->interfaceName(0), "");
}

TEST(PcapngReader, InterfaceNamesAreBounded) {
    Bytes file;
    sectionHeader(file, false);
    // Five more interfaces than the reader keeps names for, each with a name in the file.
    for (std::size_t i = 0; i < PcapngReader::maxNamedInterfaces + 5; ++i) {
        interface(file, false, 1);
    }
    // A damaged option list and an overlong name: the interface counts, the name is cut
    // or left empty, and reading goes on.
    BlockWriter damaged(false);
    // The name option claims 200 octets, but only "eth" and its padding follow.
    damaged.u16(1).u16(0).u32(0).u16(2).u16(200).raw(testframes::textBytes("eth"));
    damaged.blockTo(file, 1);
    enhanced(file, false, f1);
    auto r = readerOver(file);
    ASSERT_TRUE(r.ok());
    CapturedPacket p;
    ASSERT_TRUE(r->next(p).value_or(false));
    // The 5 surplus interfaces and the damaged one are counted although no name is kept for them.
    EXPECT_EQ(r->interfaceCount(), PcapngReader::maxNamedInterfaces + 6);
    EXPECT_EQ(r->interfaceName(PcapngReader::maxNamedInterfaces - 1), "eth0");
    // This interface is called "eth0" in the file; its name is dropped because it is the first
    // past the bound.
    EXPECT_EQ(r->interfaceName(PcapngReader::maxNamedInterfaces), "");

    Bytes longName;
    sectionHeader(longName, false);
    BlockWriter w(false);
    // The 300 octets are a multiple of 4, so the end-of-options entry follows without padding.
    w.u16(1).u16(0).u32(0).u16(2).u16(300).raw(Bytes(300, 'n')).u16(0).u16(0);
    w.blockTo(longName, 1);
    enhanced(longName, false, f1);
    auto r2 = readerOver(longName);
    ASSERT_TRUE(r2.ok());
    ASSERT_TRUE(r2->next(p).value_or(false));
    EXPECT_EQ(r2->interfaceName(0), std::string(PcapngReader::maxInterfaceName, 'n'));
}

TEST(PcapngWriter, CreateFailsForAFolderThatDoesNotExist) {
    auto w = PcapngWriter::create("/nonexistent-folder-jackprobe/x.pcapng");
    ASSERT_FALSE(w.ok());
    // rfind with position 0 tests for a prefix. The system's own reason comes after it and is left
    // open.
    EXPECT_EQ(w.error().text().rfind("open /nonexistent-folder-jackprobe/x.pcapng: ", 0), 0u);
}

}  // namespace
}  // namespace kv::discovery
