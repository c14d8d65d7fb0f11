/*
 * Writes a little-endian pcapng file with one section. create opens the file and writes the
 * section header and one description per interface, and writePacket then appends enhanced packet
 * blocks that refer to those interfaces by their position in the list. The snap lengths remembered
 * from create serve both to check the interface id and to cut frames. The writer owns the file
 * handle: a null handle means closed or moved from, and both writePacket and close test for it.
 */
#include "discovery/pcapng_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace kv::discovery {

namespace {

constexpr std::uint32_t blockSectionHeader = 0x0a0d0d0a;
constexpr std::uint32_t blockInterfaceDescription = 0x00000001;
constexpr std::uint32_t blockEnhancedPacket = 0x00000006;
constexpr std::uint16_t optionEnd = 0;
constexpr std::uint16_t optionInterfaceName = 2;        // if_name
constexpr std::uint16_t optionTimestampResolution = 9;  // if_tsresol
constexpr std::size_t maxOptionLength = 0xffff;
constexpr std::uint8_t nanoseconds = 9;  // 10^-9 seconds

// Little-endian block assembly.
class BlockBytes {
  public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    // Pads relative to the start of the block, which works for option values because everything
    // before them is already a multiple of 4 long.
    void padTo4() {
        while (bytes_.size() % 4 != 0) {
            u8(0);
        }
    }
    // Starts a block; `finish` writes both length fields.
    void begin(std::uint32_t type) {
        bytes_.clear();
        u32(type);
        u32(0);
    }
    // The total counts the trailing length field too, hence the + 4, and is then patched into
    // octets 4 to 7 that begin left at zero. The section header has 24 octets at this point and
    // gets total 28. Callers must have padded the body already, and the returned buffer holds only
    // until the next begin.
    const std::vector<std::uint8_t>& finish() {
        const auto total = static_cast<std::uint32_t>(bytes_.size() + 4);
        u32(total);
        for (int i = 0; i < 4; ++i) {
            bytes_[4 + i] = static_cast<std::uint8_t>(total >> (8 * i));
        }
        return bytes_;
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

kv::Status writeAll(std::FILE* f, const std::vector<std::uint8_t>& b, const std::string& path) {
    if (std::fwrite(b.data(), 1, b.size(), f) != b.size()) {
        return kv::Error("write " + path + ": " + std::strerror(errno));
    }
    return {};
}

}  // namespace

kv::Result<PcapngWriter> PcapngWriter::create(const std::string& path, std::uint16_t linkType,
                                              std::uint32_t snapLen) {
    const PcapngInterface one{linkType, snapLen, {}};
    return create(path, std::span<const PcapngInterface>(&one, 1));
}

kv::Result<PcapngWriter> PcapngWriter::create(const std::string& path,
                                              std::span<const PcapngInterface> interfaces) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return kv::Error("open " + path + ": " + std::strerror(errno));
    }
    // The writer takes over the handle before anything is written, so its destructor closes the
    // file on every error return below.
    PcapngWriter w(f, path);
    BlockBytes b;
    b.begin(blockSectionHeader);
    b.u32(0x1a2b3c4d);
    b.u16(1);  // version 1.0
    b.u16(0);
    b.u64(~std::uint64_t{0});  // section length not given
    if (auto s = writeAll(f, b.finish(), path); !s.ok()) {
        return s.error();
    }
    for (const PcapngInterface& i : interfaces) {
        b.begin(blockInterfaceDescription);
        b.u16(i.linkType);
        b.u16(0);
        b.u32(i.snapLen);
        if (!i.name.empty()) {
            // The option length field has 16 bits, so a longer name is cut to 65535 octets. The
            // field gives the unpadded size: a name of 5 octets stores 5 and is followed by 3
            // zeros.
            const std::string_view name = std::string_view(i.name).substr(0, maxOptionLength);
            b.u16(optionInterfaceName);
            b.u16(static_cast<std::uint16_t>(name.size()));
            b.raw(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
            b.padTo4();
        }
        // Without this option readers take time stamps as microseconds, while writePacket stores
        // nanoseconds.
        b.u16(optionTimestampResolution);
        b.u16(1);
        b.u8(nanoseconds);
        b.padTo4();
        b.u16(optionEnd);
        b.u16(0);
        if (auto s = writeAll(f, b.finish(), path); !s.ok()) {
            return s.error();
        }
        // Pushed in the order of the descriptions, so the index equals the interface id in the
        // file.
        w.snapLens_.push_back(i.snapLen);
    }
    return w;
}

// The source is left with a null handle, so its destructor does not close the file a second time.
PcapngWriter::PcapngWriter(PcapngWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      snapLens_(std::move(other.snapLens_)) {}

PcapngWriter& PcapngWriter::operator=(PcapngWriter&& other) noexcept {
    // Without this test, assigning a writer to itself would close its own file.
    if (this != &other) {
        (void)close();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
        snapLens_ = std::move(other.snapLens_);
    }
    return *this;
}

// A failure to flush is lost here; a caller that has to know whether the data was written calls
// close itself.
PcapngWriter::~PcapngWriter() {
    (void)close();
}

kv::Status PcapngWriter::writePacket(std::uint64_t timestampNs, std::span<const std::uint8_t> frame,
                                     std::uint32_t originalLength, std::uint32_t interfaceId) {
    if (file_ == nullptr) {
        return kv::Error("write " + path_ + ": file is closed");
    }
    if (interfaceId >= snapLens_.size()) {
        return kv::Error("write " + path_ + ": no interface " + std::to_string(interfaceId));
    }
    const std::uint32_t snapLen = snapLens_[interfaceId];
    // A snap length of 0 means that frames are not cut.
    if (snapLen != 0 && frame.size() > snapLen) {
        frame = frame.first(snapLen);
    }
    const auto captured = static_cast<std::uint32_t>(frame.size());
    static constexpr std::uint8_t zeros[4] = {0, 0, 0, 0};
    std::uint8_t header[28];
    // 28 header octets, the frame rounded up to a multiple of 4, and 4 for the trailing length.
    // For 61 captured octets that is 28 + 64 + 4 = 96, with 3 octets of padding; for 60 it is 92
    // with none.
    const std::uint32_t total = 28 + ((captured + 3) & ~3u) + 4;
    const std::uint32_t fields[7] = {blockEnhancedPacket,
                                     total,
                                     interfaceId,
                                     static_cast<std::uint32_t>(timestampNs >> 32),
                                     static_cast<std::uint32_t>(timestampNs),
                                     captured,
                                     std::max(originalLength, captured)};
    for (int i = 0; i < 7; ++i) {
        for (int k = 0; k < 4; ++k) {
            header[4 * i + k] = static_cast<std::uint8_t>(fields[i] >> (8 * k));
        }
    }
    std::uint8_t trailer[4];
    for (int k = 0; k < 4; ++k) {
        trailer[k] = static_cast<std::uint8_t>(total >> (8 * k));
    }
    const std::size_t pad = (4 - captured % 4) % 4;
    // The operands run from left to right, which puts header, frame, padding and trailer in file
    // order and stops at the first short write. An empty frame skips its fwrite, as its data
    // pointer may be null.
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header ||
        (!frame.empty() && std::fwrite(frame.data(), 1, frame.size(), file_) != frame.size()) ||
        std::fwrite(zeros, 1, pad, file_) != pad ||
        std::fwrite(trailer, 1, sizeof trailer, file_) != sizeof trailer) {
        return kv::Error("write " + path_ + ": " + std::strerror(errno));
    }
    return {};
}

kv::Status PcapngWriter::close() {
    if (file_ == nullptr) {
        return {};
    }
    // The handle is cleared first, so a repeated close succeeds without effect and later packets
    // are refused, even if flushing fails. fclose runs in either case to release the file, and the
    // flush's errno is saved because fclose may overwrite it.
    std::FILE* f = std::exchange(file_, nullptr);
    const bool flushed = std::fflush(f) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!flushed || !closed) {
        return kv::Error("close " + path_ + ": " + std::strerror(flushed ? errno : flushErrno));
    }
    return {};
}

}  // namespace kv::discovery
