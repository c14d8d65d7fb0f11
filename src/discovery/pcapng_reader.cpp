#include "discovery/pcapng_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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
constexpr std::size_t readChunk = 64 * 1024;  // first size of the read window

std::string hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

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
    // The reader reads in large pieces of its own; no second buffer in between.
    std::setvbuf(f, nullptr, _IONBF, 0);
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

std::string FileSource::errorText() const {
    if (file_ != nullptr && std::ferror(file_)) {
        return "read error";
    }
    return {};
}

std::size_t MemorySource::read(std::uint8_t* dst, std::size_t n) {
    const std::size_t k = std::min(n, data_.size() - pos_);
    if (k > 0) {
        std::memcpy(dst, data_.data() + pos_, k);
        pos_ += k;
    }
    return k;
}

// ---- reader ----

PcapngReader::PcapngReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
    buffer_.resize(readChunk);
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

std::size_t PcapngReader::fill(std::size_t n) {
    if (end_ - begin_ >= n) {
        return n;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < n && !atEnd_) {
        // The window grows only while data keeps arriving, so a length field that
        // promises more than the file holds costs no large allocation.
        if (end_ == buffer_.size()) {
            buffer_.resize(std::min(n, buffer_.size() * 2));  // callers keep n within the cap
        }
        const std::size_t got = source_->read(buffer_.data() + end_, buffer_.size() - end_);
        if (got == 0) {
            atEnd_ = true;
        }
        end_ += got;
    }
    return std::min(n, end_ - begin_);
}

kv::Error PcapngReader::shortRead() const {
    const std::string err = source_->errorText();
    return kv::Error(err.empty() ? "unexpected end of file" : err);
}

kv::Status PcapngReader::skip(std::uint64_t n) {
    while (n > 0) {
        if (end_ == begin_ &&
            fill(static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size()))) == 0) {
            return shortRead();
        }
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - begin_));
        begin_ += take;
        n -= take;
    }
    return {};
}

std::uint32_t PcapngReader::u32At(std::size_t offset) const {
    ByteReader r(std::span<const std::uint8_t>(buffer_.data() + begin_ + offset, 4));
    return r.u32(bigEndian_);
}

kv::Result<bool> PcapngReader::readBlock() {
    const bool first = !started_;
    const std::size_t avail = fill(blockHeaderLength);
    if (avail == 0 && source_->errorText().empty()) {
        if (first) {
            return kv::Error("unexpected end of file");
        }
        return false;
    }
    if (avail < blockHeaderLength) {
        return source_->errorText().empty() ? kv::Error("truncated block header") : shortRead();
    }
    const std::uint32_t type = u32At(0);
    if (first && type != blockSectionHeader) {
        return kv::Error("first block " + hex32(type) + " is not a section header block");
    }
    started_ = true;
    if (type == blockSectionHeader) {
        // The byte-order magic after the length tells how to read the section.
        if (fill(blockHeaderLength + 4) < blockHeaderLength + 4) {
            return shortRead();
        }
        ByteReader m(std::span<const std::uint8_t>(buffer_.data() + begin_ + blockHeaderLength, 4));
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
    if (length < minBlockLength || length % 4 != 0 ||
        (type == blockSectionHeader && length < minSectionHeaderLength)) {
        return kv::Error("block " + hex32(type) + ": invalid length " + std::to_string(length));
    }
    if (!isPacketOrHeaderBlock(type)) {
        // Passed over without being held in memory as a whole; only its trailer is
        // checked.
        if (auto s = skip(length - blockTrailerLength); !s.ok()) {
            return s.error();
        }
        if (fill(blockTrailerLength) < blockTrailerLength) {
            return shortRead();
        }
        if (u32At(0) != length) {
            return kv::Error("block " + hex32(type) + ": trailing length mismatch");
        }
        begin_ += blockTrailerLength;
        blockType_ = type;
        body_ = {};
        return true;
    }
    if (length > maxBlockLength) {
        return kv::Error("block " + hex32(type) + ": length " + std::to_string(length) +
                         " exceeds limit");
    }
    if (fill(length) < length) {
        return shortRead();
    }
    if (u32At(length - blockTrailerLength) != length) {
        return kv::Error("block " + hex32(type) + ": trailing length mismatch");
    }
    blockType_ = type;
    body_ = std::span<const std::uint8_t>(buffer_.data() + begin_ + blockHeaderLength,
                                          length - blockHeaderLength - blockTrailerLength);
    begin_ += length;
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
