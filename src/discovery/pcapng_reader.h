#pragma once
// Streaming pcapng reader. Every block length is checked before anything is allocated or
// read; a packet block longer than `maxBlockLength` is an error. Both byte orders and
// several sections are read; enhanced, simple and obsolete packet blocks give packets;
// interface names are kept, other blocks and options are skipped.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "discovery/capture_reader.h"

namespace kv::discovery {

class PcapngReader final : public CaptureReader {
  public:
    // Interfaces of a section whose names are kept; later ones are counted only.
    static constexpr std::size_t maxNamedInterfaces = 256;
    // Longest interface name kept (longer names are cut).
    static constexpr std::size_t maxInterfaceName = 256;
    // Blocks of every kind read from one file, packets included; the block after them
    // is an error. Packets alone are bounded by the frame walk, but a file of tiny
    // blocks that hold no packet would otherwise be read to its end, however long.
    static constexpr std::size_t maxBlocks = 100000;

    // Starts reading: the first block must be a section header. On failure the
    // error is the reader's own text (callers wrap it).
    static kv::Result<PcapngReader> create(std::unique_ptr<ByteSource> source);
    static kv::Result<PcapngReader> create(ReadWindow window);

    kv::Result<bool> next(CapturedPacket& packet) override;
    std::uint16_t linkType() const override { return linkType_; }
    bool hasInterface() const { return haveInterface_; }
    // The interfaces of the current section.
    std::size_t interfaceCount() const override { return sectionInterfaces_; }
    std::string_view interfaceName(std::uint32_t interfaceId) const override;
    std::uint64_t blockOffset() const override { return blockOffset_; }

  private:
    explicit PcapngReader(ReadWindow window) : window_(std::move(window)) {}

    std::uint32_t u32At(std::size_t offset) const;
    // Reads one whole block into the window; sets blockType_ and the body span.
    kv::Result<bool> readBlock();
    kv::Status parseSectionHeader(std::span<const std::uint8_t> body);
    kv::Status parseInterface(std::span<const std::uint8_t> body);

    ReadWindow window_;
    bool started_ = false;    // the section header block has been read
    std::size_t blocks_ = 0;  // blocks read so far
    bool bigEndian_ = false;
    std::uint32_t blockType_ = 0;
    std::span<const std::uint8_t> body_;
    // Snap length of the current section's first interface (simple packet blocks).
    std::uint32_t sectionSnapLen_ = 0;
    std::size_t sectionInterfaces_ = 0;
    std::vector<std::string> sectionNames_;
    std::uint16_t linkType_ = 0;
    bool haveInterface_ = false;
    std::uint64_t blockOffset_ = 0;
};

}  // namespace kv::discovery
