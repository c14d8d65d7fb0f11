/*
 * Decodes the fixed file header and then one record at a time out of a ReadWindow. create settles
 * byte order, time stamp unit and link type, and next depends on them, so a reader exists only
 * once the header has passed its checks. Records carry no marker to resynchronise on: the window
 * has to move by exactly one record header plus the captured length for the next call to land on a
 * record.
 */
#include "discovery/pcap_reader.h"

#include "common/byte_reader.h"

namespace kv::discovery {

namespace {

// The magic number as written in the file's first four octets, per byte order and
// time stamp resolution.
constexpr std::uint32_t magicMicro = 0xa1b2c3d4;
constexpr std::uint32_t magicNano = 0xa1b23c4d;

struct Magic {
    bool recognised = false;
    bool bigEndian = false;
    bool nano = false;
};

// Reads the octets as little-endian and compares them with both magic numbers, plain and
// byte-swapped; a swapped match means a big-endian file. A file starting a1 b2 c3 d4 reads as
// 0xd4c3b2a1, the swap of magicMicro, so it is big-endian with microseconds.
Magic readMagic(std::span<const std::uint8_t> first4) {
    ByteReader r(first4);
    const std::uint32_t le = r.u32le();
    if (!r.ok()) {
        return {};
    }
    for (const bool nano : {false, true}) {
        const std::uint32_t want = nano ? magicNano : magicMicro;
        if (le == want) {
            return {true, false, nano};
        }
        const std::uint32_t swapped =
            ((want & 0xff) << 24) | ((want & 0xff00) << 8) | ((want >> 8) & 0xff00) | (want >> 24);
        if (le == swapped) {
            return {true, true, nano};
        }
    }
    return {};
}

}  // namespace

bool PcapReader::hasMagic(std::span<const std::uint8_t> first4) {
    return readMagic(first4).recognised;
}

kv::Result<PcapReader> PcapReader::create(ReadWindow window) {
    const std::size_t got = window.fill(fileHeaderLength);
    // The magic is judged before the header length, so a short file of another kind is reported as
    // not pcap instead of as a cut header.
    const Magic magic = readMagic(window.data().first(std::min<std::size_t>(got, 4)));
    if (!magic.recognised) {
        return kv::Error("not a pcap file");
    }
    if (got < fileHeaderLength) {
        if (!window.sourceError().empty()) {
            return window.shortRead();
        }
        return kv::Error("pcap file header cut short: " + std::to_string(got) + " of " +
                         std::to_string(fileHeaderLength) + " octets");
    }
    ByteReader r(window.data().first(fileHeaderLength));
    r.skip(4);  // magic
    const std::uint16_t major = r.u16(magic.bigEndian);
    const std::uint16_t minor = r.u16(magic.bigEndian);
    r.skip(8);  // time zone and accuracy, unused
    r.skip(4);  // snap length: every record carries its own length
    // The link type is the lower 16 bits; the upper ones may describe the frame check
    // sequence, which the decoders do not need.
    const std::uint32_t linkField = r.u32(magic.bigEndian);
    const auto linkType = static_cast<std::uint16_t>(linkField & 0xffff);
    if (major != 2) {
        return kv::Error("unsupported pcap version " + std::to_string(major) + "." +
                         std::to_string(minor));
    }
    if (linkType != linkTypeEthernet) {
        return kv::Error("pcap file with link type " + std::to_string(linkType) +
                         ", not Ethernet (1)");
    }
    window.consume(fileHeaderLength);
    PcapReader reader(std::move(window));
    reader.bigEndian_ = magic.bigEndian;
    reader.nano_ = magic.nano;
    reader.linkType_ = linkType;
    return reader;
}

kv::Result<bool> PcapReader::next(CapturedPacket& packet) {
    recordOffset_ = window_.position();
    const std::size_t avail = window_.fill(recordHeaderLength);
    // End of data is normal only on a record boundary; 1 to 15 octets of a record header are an
    // error.
    if (avail == 0 && window_.sourceError().empty()) {
        return false;
    }
    // Only a failure builds a text: nothing is allocated per record.
    const auto where = [&] { return "record " + std::to_string(records_ + 1); };
    if (avail < recordHeaderLength) {
        return window_.sourceError().empty() ? kv::Error(where() + ": truncated record header")
                                             : window_.shortRead();
    }
    ByteReader r(window_.data().first(recordHeaderLength));
    const std::uint64_t seconds = r.u32(bigEndian_);
    const std::uint64_t fraction = r.u32(bigEndian_);
    const std::uint32_t captured = r.u32(bigEndian_);
    const std::uint32_t original = r.u32(bigEndian_);
    if (captured > maxBlockLength) {
        return kv::Error(where() + ": captured length " + std::to_string(captured) +
                         " exceeds limit");
    }
    const std::size_t total = recordHeaderLength + captured;
    if (window_.fill(total) < total) {
        return window_.shortRead();
    }
    packet.interfaceId = 0;
    // Seconds and fraction become one count: 2 s and 500 give 2000500 in a microsecond file. The
    // largest 32-bit seconds value times 10^9 still fits in 64 bits.
    packet.timestamp = seconds * (nano_ ? 1000000000ull : 1000000ull) + fraction;
    packet.originalLength = original;
    // The packet refers to the window's octets and is not a copy, so use it before the next call
    // refills the window.
    packet.data = window_.data().subspan(recordHeaderLength, captured);
    window_.consume(total);
    ++records_;
    return true;
}

}  // namespace kv::discovery
