/*
 * Turns a stream of length-framed blocks into packets. readBlock frames and checks one block,
 * applies section and interface headers to the reader's state, and leaves type and body for next,
 * which loops until a packet block turns up. create already reads the first block, so the byte
 * order is known before next runs. Byte order, interface count, names and snap length belong to
 * the current section and change when another section header arrives, whereas the link type stays
 * that of the file's first interface.
 */
#include "discovery/pcapng_reader.h"

#include <algorithm>
#include <cstdio>

#include "common/byte_reader.h"

namespace kv::discovery {

namespace {

constexpr std::uint32_t blockSectionHeader = 0x0a0d0d0a;
constexpr std::uint32_t blockInterfaceDescription = 0x00000001;
constexpr std::uint32_t blockObsoletePacket = 0x00000002;
constexpr std::uint32_t blockSimplePacket = 0x00000003;
constexpr std::uint32_t blockEnhancedPacket = 0x00000006;
constexpr std::uint32_t byteOrderMagic = 0x1a2b3c4d;
constexpr std::uint32_t byteOrderMagicSwapped = 0x4d3c2b1a;
constexpr std::size_t blockHeaderLength = 8;  // type and total length
constexpr std::size_t blockTrailerLength = 4;
constexpr std::size_t minBlockLength = 12;
constexpr std::size_t minSectionHeaderLength = 28;
constexpr std::uint16_t optionEnd = 0;
constexpr std::uint16_t optionInterfaceName = 2;  // if_name

std::string hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// Selects the blocks that readBlock loads whole. A type that next or readBlock is to decode must
// be listed here, otherwise it is skipped and its body stays empty.
bool isPacketOrHeaderBlock(std::uint32_t type) {
    switch (type) {
        case blockSectionHeader:
        case blockInterfaceDescription:
        case blockObsoletePacket:
        case blockSimplePacket:
        case blockEnhancedPacket:
            return true;
        default:
            return false;
    }
}

// The if_name option of an interface's options; empty when absent. Damaged options
// end the search without an error (the name is only informative).
std::string_view interfaceNameOption(ByteReader& r, bool bigEndian) {
    // Values are padded to 4 octets but the length field leaves the padding out: length 5 skips 3
    // more octets, length 8 skips none. The check follows the skip, so a value or its padding
    // running past the block ends the search before the value is used.
    while (r.remaining() >= 4) {
        const std::uint16_t code = r.u16(bigEndian);
        const std::uint16_t length = r.u16(bigEndian);
        const auto value = r.bytes(length);
        r.skip((4 - length % 4) % 4);
        if (!r.ok() || code == optionEnd) {
            break;
        }
        if (code == optionInterfaceName) {
            return asText(value);
        }
    }
    return {};
}

// What enhanced and obsolete packet blocks hold after the interface id: the time stamp
// (upper and lower 32 bits), the captured and the original length, then the captured
// bytes, which must lie inside the block.
kv::Status readPacketTail(ByteReader& r, bool bigEndian, std::string_view blockName,
                          CapturedPacket& packet) {
    // The halves are joined without converting the unit: high 1 and low 2 give 4294967298. The
    // packet's fields are filled before the check, so they mean something only when the status is
    // ok.
    const std::uint64_t high = r.u32(bigEndian);
    const std::uint64_t low = r.u32(bigEndian);
    const std::uint32_t captured = r.u32(bigEndian);
    packet.originalLength = r.u32(bigEndian);
    packet.timestamp = (high << 32) | low;
    packet.data = r.bytes(captured);
    if (!r.ok()) {
        return kv::Error(std::string(blockName) + ": captured length " + std::to_string(captured) +
                         " exceeds the block");
    }
    return {};
}

}  // namespace

kv::Result<PcapngReader> PcapngReader::create(std::unique_ptr<ByteSource> source) {
    return create(ReadWindow(std::move(source)));
}

kv::Result<PcapngReader> PcapngReader::create(ReadWindow window) {
    PcapngReader reader(std::move(window));
    auto first = reader.readBlock();
    if (!first.ok()) {
        return first.error();
    }
    if (!*first) {
        return kv::Error("empty file: no section header block");
    }
    return reader;
}

std::string_view PcapngReader::interfaceName(std::uint32_t interfaceId) const {
    // Ids past the kept names also end here, so an empty name does not prove that the interface is
    // missing.
    if (interfaceId >= sectionNames_.size()) {
        return {};
    }
    return sectionNames_[interfaceId];
}

// The offset counts from the first unconsumed octet, and the caller must have filled the window up
// to offset + 4. The result follows bigEndian_, so for a section header the length may be read
// only after the byte-order magic.
std::uint32_t PcapngReader::u32At(std::size_t offset) const {
    ByteReader r(window_.data().subspan(offset, 4));
    return r.u32(bigEndian_);
}

kv::Result<bool> PcapngReader::readBlock() {
    blockOffset_ = window_.position();
    const bool first = !started_;
    const std::size_t avail = window_.fill(blockHeaderLength);
    if (avail == 0 && window_.sourceError().empty()) {
        if (first) {
            return kv::Error("unexpected end of file");
        }
        return false;
    }
    if (avail < blockHeaderLength) {
        return window_.sourceError().empty() ? kv::Error("truncated block header")
                                             : window_.shortRead();
    }
    // The section header type reads the same in both byte orders (0a 0d 0d 0a), so it is
    // recognised even while bigEndian_ still holds the default or the previous section's order.
    const std::uint32_t type = u32At(0);
    // Tested after the end-of-file check, so a file of exactly maxBlocks blocks still ends
    // normally.
    if (blocks_ == maxBlocks) {
        return kv::Error("more than " + std::to_string(maxBlocks) + " blocks");
    }
    ++blocks_;
    if (first && type != blockSectionHeader) {
        return kv::Error("first block " + hex32(type) + " is not a section header block");
    }
    started_ = true;
    if (type == blockSectionHeader) {
        // The byte-order magic after the length tells how to read the section.
        if (window_.fill(blockHeaderLength + 4) < blockHeaderLength + 4) {
            return window_.shortRead();
        }
        ByteReader m(window_.data().subspan(blockHeaderLength, 4));
        // Read with a fixed order so that the result does not depend on the previous section:
        // octets 4d 3c 2b 1a give byteOrderMagic, 1a 2b 3c 4d the swapped value.
        const std::uint32_t magic = m.u32le();
        if (magic == byteOrderMagic) {
            bigEndian_ = false;
        } else if (magic == byteOrderMagicSwapped) {
            bigEndian_ = true;
        } else {
            return kv::Error("bad byte-order magic " + hex32(magic));
        }
    }
    const std::uint32_t length = u32At(4);
    // 12 octets are type, length and trailing length with an empty body; a section header adds 16
    // octets of fixed fields, hence 28. The lower bound also keeps the subtractions of header and
    // trailer lengths below from wrapping around.
    if (length < minBlockLength || length % 4 != 0 ||
        (type == blockSectionHeader && length < minSectionHeaderLength)) {
        return kv::Error("block " + hex32(type) + ": invalid length " + std::to_string(length));
    }
    if (!isPacketOrHeaderBlock(type)) {
        // Passed over without being held in memory as a whole; only its trailer is
        // checked.
        if (auto s = window_.skip(length - blockTrailerLength); !s.ok()) {
            return s.error();
        }
        if (window_.fill(blockTrailerLength) < blockTrailerLength) {
            return window_.shortRead();
        }
        // After the skip the window starts at the trailer, so offset 0 is the trailing length. For
        // a block of 32 octets, 28 were skipped and 4 remain.
        if (u32At(0) != length) {
            return kv::Error("block " + hex32(type) + ": trailing length mismatch");
        }
        window_.consume(blockTrailerLength);
        blockType_ = type;
        body_ = {};
        return true;
    }
    // This limit concerns just the blocks held in memory as a whole; skipped ones may be longer.
    if (length > maxBlockLength) {
        return kv::Error("block " + hex32(type) + ": length " + std::to_string(length) +
                         " exceeds limit");
    }
    if (window_.fill(length) < length) {
        return window_.shortRead();
    }
    if (u32At(length - blockTrailerLength) != length) {
        return kv::Error("block " + hex32(type) + ": trailing length mismatch");
    }
    blockType_ = type;
    // The body leaves out both length fields and the type: a block of 32 octets has 20 body octets
    // starting at offset 8.
    body_ =
        window_.data().subspan(blockHeaderLength, length - blockHeaderLength - blockTrailerLength);
    // body_ is still read after this, by the parsers below and by next, so nothing may fill the
    // window again until the block has been decoded.
    window_.consume(length);
    if (type == blockSectionHeader) {
        if (auto s = parseSectionHeader(body_); !s.ok()) {
            return s.error();
        }
    } else if (type == blockInterfaceDescription) {
        if (auto s = parseInterface(body_); !s.ok()) {
            return s.error();
        }
    }
    return true;
}

kv::Status PcapngReader::parseSectionHeader(std::span<const std::uint8_t> body) {
    ByteReader r(body);
    r.skip(4);  // byte-order magic, checked already
    const std::uint16_t major = r.u16(bigEndian_);
    const std::uint16_t minor = r.u16(bigEndian_);
    if (!r.ok()) {
        return kv::Error("truncated section header block");
    }
    if (major != 1) {
        return kv::Error("unsupported pcapng version " + std::to_string(major) + "." +
                         std::to_string(minor));
    }
    // A new section starts without interfaces.
    sectionInterfaces_ = 0;
    // Interface ids restart at 0 in every section, so names left from the previous one would be
    // given to the wrong interfaces.
    sectionNames_.clear();
    sectionSnapLen_ = 0;
    return {};
}

kv::Status PcapngReader::parseInterface(std::span<const std::uint8_t> body) {
    ByteReader r(body);
    const std::uint16_t linkType = r.u16(bigEndian_);
    r.skip(2);  // reserved
    const std::uint32_t snapLen = r.u32(bigEndian_);
    if (!r.ok()) {
        return kv::Error("truncated interface description block");
    }
    // Has to come before the count goes up, as a count of 0 is what marks the section's first
    // interface.
    if (sectionInterfaces_ == 0) {
        sectionSnapLen_ = snapLen;
    }
    ++sectionInterfaces_;
    if (sectionNames_.size() < maxNamedInterfaces) {
        const std::string_view name = interfaceNameOption(r, bigEndian_);
        // An interface without a name still adds an empty entry; the position in the vector is the
        // interface id, and leaving one out would shift the names after it.
        sectionNames_.emplace_back(name.substr(0, maxInterfaceName));
    }
    if (!haveInterface_) {
        haveInterface_ = true;
        linkType_ = linkType;
    }
    return {};
}

kv::Result<bool> PcapngReader::next(CapturedPacket& packet) {
    for (;;) {
        auto more = readBlock();
        if (!more.ok() || !*more) {
            return more;
        }
        ByteReader r(body_);
        switch (blockType_) {
            case blockEnhancedPacket: {
                packet.interfaceId = r.u32(bigEndian_);
                if (auto s = readPacketTail(r, bigEndian_, "enhanced packet block", packet);
                    !s.ok()) {
                    return s.error();
                }
                return true;
            }
            case blockObsoletePacket: {
                packet.interfaceId = r.u16(bigEndian_);
                r.skip(2);  // drops count
                if (auto s = readPacketTail(r, bigEndian_, "packet block", packet); !s.ok()) {
                    return s.error();
                }
                return true;
            }
            case blockSimplePacket: {
                // A simple packet block has neither interface id nor time stamp; it belongs to the
                // section's first interface.
                packet.interfaceId = 0;
                packet.timestamp = 0;
                packet.originalLength = r.u32(bigEndian_);
                if (!r.ok()) {
                    return kv::Error("truncated simple packet block");
                }
                // The block does not store its captured length, so it is the smallest of original
                // length, octets left and snap length, where 0 means no limit. An original length
                // of 61 with 64 octets left gives 61 and drops 3 octets of padding; 1500 with snap
                // length 96 gives at most 96.
                std::size_t captured = std::min<std::size_t>(packet.originalLength, r.remaining());
                if (sectionSnapLen_ != 0) {
                    captured = std::min<std::size_t>(captured, sectionSnapLen_);
                }
                packet.data = r.bytes(captured);
                return true;
            }
            default:
                break;  // headers and unknown blocks: read on
        }
    }
}

}  // namespace kv::discovery
