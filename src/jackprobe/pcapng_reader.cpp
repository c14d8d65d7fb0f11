/*
 * Reads a pcapng capture block by block from a byte source and hands out its packets. Creating a
 * reader consumes the first block, which must be a section header; each later call for a packet
 * reads on until a packet block, the end of the input or an error. One buffer holds the current
 * block, and the view of its body is good only until the next block is read. Byte order and
 * snapshot length belong to the current section, while the link type stays that of the first
 * interface in the file.
 */
#include "jackprobe/pcapng_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "jackprobe/byte_reader.h"

namespace jackprobe {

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
// The smallest block has an empty body: 8 bytes of header and 4 of trailer.
constexpr std::size_t minBlockLength = 12;
// The 12 bytes of header and trailer, plus 4 of magic, 4 of version and 8 of section length.
constexpr std::size_t minSectionHeaderLength = 28;
constexpr std::size_t initialBufferSize = 64 * 1024;
constexpr std::size_t fileBufferSize = 256 * 1024;

std::string hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// Decides which blocks are held in memory. A type that next() is to decode must be listed here,
// since the body of any other block is skipped and left empty.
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

}  // namespace

// ---- sources ----

kv::Result<std::unique_ptr<FileSource>> FileSource::open(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return kv::Error("open " + path + ": " + std::strerror(errno));
    }
    // setvbuf has to come before the first read on the stream. The FileSource made next takes over
    // the stream and closes it.
    std::setvbuf(f, nullptr, _IOFBF, fileBufferSize);
    return std::make_unique<FileSource>(f);
}

FileSource::~FileSource() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::size_t FileSource::read(std::uint8_t* dst, std::size_t n) {
    return std::fread(dst, 1, n, file_);
}

// An empty text means no read error, which is how the reader tells a plain end of file from a
// failed read after a short count.
std::string FileSource::errorText() const {
    if (file_ != nullptr && std::ferror(file_)) {
        return "read error";
    }
    return {};
}

std::size_t MemorySource::read(std::uint8_t* dst, std::size_t n) {
    // pos_ never passes data_.size(), so the subtraction cannot wrap. At the end k is 0, which the
    // reader takes as the end of the input.
    const std::size_t k = std::min(n, data_.size() - pos_);
    if (k > 0) {
        std::memcpy(dst, data_.data() + pos_, k);
        pos_ += k;
    }
    return k;
}

// ---- reader ----

PcapngReader::PcapngReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
    buffer_.resize(initialBufferSize);
}

kv::Result<PcapngReader> PcapngReader::create(std::unique_ptr<ByteSource> source) {
    PcapngReader reader(std::move(source));
    auto first = reader.readBlock();
    if (!first.ok()) {
        return first.error();
    }
    if (!*first) {
        return kv::Error("empty file: no section header block");
    }
    return reader;
}

// Reads exactly n bytes to `offset` or fails. The caller must have made the buffer at least offset
// + n bytes long, as nothing here grows it.
kv::Status PcapngReader::readInto(std::size_t offset, std::size_t n) {
    const std::size_t got = source_->read(buffer_.data() + offset, n);
    if (got != n) {
        const std::string err = source_->errorText();
        return kv::Error(err.empty() ? "unexpected end of file" : err);
    }
    return {};
}

// Skips by reading over the start of the buffer, so sources need no seek. With a 65536-byte
// buffer, 150000 bytes go in steps of 65536, 65536 and 18928. Whatever the caller needs from the
// buffer must be copied out first.
kv::Status PcapngReader::discard(std::uint64_t n) {
    while (n > 0) {
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size()));
        if (auto s = readInto(0, step); !s.ok()) {
            return s;
        }
        n -= step;
    }
    return {};
}

// Reads one whole block and sets blockType_ and body_; false means the input ended exactly between
// two blocks. Section and interface blocks are also parsed here, so their state is current before
// any following packet is decoded.
kv::Result<bool> PcapngReader::readBlock() {
    const bool first = !started_;
    const std::size_t got = source_->read(buffer_.data(), blockHeaderLength);
    if (got == 0 && source_->errorText().empty()) {
        if (first) {
            return kv::Error("unexpected end of file");
        }
        return false;
    }
    if (got != blockHeaderLength) {
        return kv::Error("truncated block header");
    }
    ByteReader h(std::span<const std::uint8_t>(buffer_.data(), blockHeaderLength));
    // The section header type 0x0a0d0d0a reads the same in both byte orders, so it is recognised
    // even while bigEndian_ still holds the previous section's order.
    std::uint32_t type = h.u32(bigEndian_);
    if (first && type != blockSectionHeader) {
        return kv::Error("first block " + hex32(type) + " is not a section header block");
    }
    started_ = true;
    if (type == blockSectionHeader) {
        // The byte-order magic after the length tells how to read the section.
        if (auto s = readInto(blockHeaderLength, 4); !s.ok()) {
            return s.error();
        }
        ByteReader m(std::span<const std::uint8_t>(buffer_.data() + blockHeaderLength, 4));
        // Read as little-endian whatever the section uses: the bytes 4d 3c 2b 1a give 0x1a2b3c4d,
        // a little-endian section, and 1a 2b 3c 4d give the swapped value, a big-endian one.
        const std::uint32_t magic = m.u32le();
        if (magic == byteOrderMagic) {
            bigEndian_ = false;
        } else if (magic == byteOrderMagicSwapped) {
            bigEndian_ = true;
        } else {
            return kv::Error("bad byte-order magic " + hex32(magic));
        }
    }
    // The length is decoded only now, because for a section header its byte order is known only
    // after the magic.
    ByteReader lr(std::span<const std::uint8_t>(buffer_.data() + 4, 4));
    const std::uint32_t length = lr.u32(bigEndian_);
    // Bytes of this block consumed so far: 12 for a section header, whose magic was read above,
    // otherwise 8. Both later reads count from here.
    const std::size_t already =
        type == blockSectionHeader ? blockHeaderLength + 4 : blockHeaderLength;
    // These lower bounds also keep the subtractions below from wrapping: a 12-byte block of an
    // unknown type leaves 12 - 8 - 4 = 0 bytes to discard.
    if (length < minBlockLength || length % 4 != 0 ||
        (type == blockSectionHeader && length < minSectionHeaderLength)) {
        return kv::Error("block " + hex32(type) + ": invalid length " + std::to_string(length));
    }
    if (!isPacketOrHeaderBlock(type)) {
        // Skipped whole without being held in memory; only its trailer is checked.
        if (auto s = discard(length - already - blockTrailerLength); !s.ok()) {
            return s.error();
        }
        if (auto s = readInto(0, blockTrailerLength); !s.ok()) {
            return s.error();
        }
        ByteReader t(std::span<const std::uint8_t>(buffer_.data(), blockTrailerLength));
        if (t.u32(bigEndian_) != length) {
            return kv::Error("block " + hex32(type) + ": trailing length mismatch");
        }
        blockType_ = type;
        body_ = {};
        return true;
    }
    // Checked before the buffer grows, so a damaged length cannot ask for a huge allocation.
    // Skipped blocks never get here and may be longer.
    if (length > maxBlockLength) {
        return kv::Error("block " + hex32(type) + ": length " + std::to_string(length) +
                         " exceeds limit");
    }
    // Growing keeps the header bytes already read but may move the storage, so body_ is set only
    // after this. The buffer never shrinks.
    if (buffer_.size() < length) {
        buffer_.resize(length);
    }
    if (auto s = readInto(already, length - already); !s.ok()) {
        return s.error();
    }
    ByteReader t(std::span<const std::uint8_t>(buffer_.data() + length - blockTrailerLength,
                                               blockTrailerLength));
    if (t.u32(bigEndian_) != length) {
        return kv::Error("block " + hex32(type) + ": trailing length mismatch");
    }
    blockType_ = type;
    body_ = std::span<const std::uint8_t>(buffer_.data() + blockHeaderLength,
                                          length - blockHeaderLength - blockTrailerLength);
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
    // The body starts right after the 8-byte header and so still contains the magic.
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
    sectionHasInterface_ = false;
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
    // Only the first interface of a section sets the snapshot length, the one that simple packet
    // blocks refer to.
    if (!sectionHasInterface_) {
        sectionHasInterface_ = true;
        sectionSnapLen_ = snapLen;
    }
    if (!haveInterface_) {
        haveInterface_ = true;
        linkType_ = linkType;
    }
    return {};
}

// Returns true with `packet` filled, or false at the end of the input. After an error some of its
// fields may already be overwritten.
kv::Result<bool> PcapngReader::next(PcapngPacket& packet) {
    for (;;) {
        auto more = readBlock();
        if (!more.ok() || !*more) {
            return more;
        }
        ByteReader r(body_);
        switch (blockType_) {
            case blockEnhancedPacket: {
                packet.interfaceId = r.u32(bigEndian_);
                const std::uint64_t high = r.u32(bigEndian_);
                const std::uint64_t low = r.u32(bigEndian_);
                const std::uint32_t captured = r.u32(bigEndian_);
                packet.originalLength = r.u32(bigEndian_);
                // The timestamp is stored as two 32-bit halves, upper half first: high 1 and low 2
                // give 4294967298. It stays in the interface's own units.
                packet.timestamp = (high << 32) | low;
                packet.data = r.bytes(captured);
                if (!r.ok()) {
                    return kv::Error("enhanced packet block: captured length " +
                                     std::to_string(captured) + " exceeds the block");
                }
                return true;
            }
            case blockObsoletePacket: {
                packet.interfaceId = r.u16(bigEndian_);
                r.skip(2);  // drops count
                const std::uint64_t high = r.u32(bigEndian_);
                const std::uint64_t low = r.u32(bigEndian_);
                const std::uint32_t captured = r.u32(bigEndian_);
                packet.originalLength = r.u32(bigEndian_);
                packet.timestamp = (high << 32) | low;
                packet.data = r.bytes(captured);
                if (!r.ok()) {
                    return kv::Error("packet block: captured length " + std::to_string(captured) +
                                     " exceeds the block");
                }
                return true;
            }
            case blockSimplePacket: {
                packet.interfaceId = 0;
                packet.timestamp = 0;
                packet.originalLength = r.u32(bigEndian_);
                if (!r.ok()) {
                    return kv::Error("truncated simple packet block");
                }
                // This block has no captured length, so it is the smallest of the original length,
                // the bytes present and a snapshot length other than 0. For 1514 original bytes,
                // 128 present and a snapshot length of 126, it is 126, which leaves out the 2
                // bytes of padding.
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

}  // namespace jackprobe
