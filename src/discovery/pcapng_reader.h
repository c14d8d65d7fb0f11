#pragma once
// Streaming pcapng reader. Reads in large pieces into a window that grows only up to
// `maxBlockLength` (a longer packet block is an error); every block length is checked before
// anything is allocated or read. Both byte orders and several sections are read; enhanced, simple
// and obsolete packet blocks give packets; other blocks and all options are skipped.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"

namespace kv::discovery {

// Where the reader gets its bytes from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes into dst; fewer only at the end of the data or on an error.
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;
    // The text of a read error, empty when none happened.
    virtual std::string errorText() const { return {}; }
};

// Reads a file opened by the caller or by `open`.
class FileSource : public ByteSource {
  public:
    // Opens the file for reading; the error text is "open <path>: <reason>".
    static kv::Result<std::unique_ptr<FileSource>> open(const std::string& path);
    explicit FileSource(std::FILE* file) : file_(file) {}
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    std::string errorText() const override;

  private:
    std::FILE* file_ = nullptr;
};

// Reads from memory the caller keeps alive.
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override;

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// One packet; `data` stays valid until the next call of `next`.
struct PcapngPacket {
    std::uint32_t interfaceId = 0;
    std::uint64_t timestamp = 0;  // in the interface's time stamp units, as stored
    std::uint32_t originalLength = 0;
    std::span<const std::uint8_t> data;
};

class PcapngReader {
  public:
    // Largest block accepted; a longer block is an error.
    static constexpr std::uint32_t maxBlockLength = 4u * 1024 * 1024;
    // Link type value of Ethernet.
    static constexpr std::uint16_t linkTypeEthernet = 1;

    // Starts reading: the first block must be a section header. On failure the
    // error is the reader's own text (callers wrap it).
    static kv::Result<PcapngReader> create(std::unique_ptr<ByteSource> source);

    // The next packet. false at the clean end of the data; an error for a damaged or
    // truncated block.
    kv::Result<bool> next(PcapngPacket& packet);

    // Link type of the first interface of the file (0 before an interface is seen).
    std::uint16_t linkType() const { return linkType_; }
    bool hasInterface() const { return haveInterface_; }

  private:
    explicit PcapngReader(std::unique_ptr<ByteSource> source);

    // Makes n bytes available from begin_ on (fewer only at the end of the data);
    // returns how many are.
    std::size_t fill(std::size_t n);
    kv::Status skip(std::uint64_t n);
    kv::Error shortRead() const;
    std::uint32_t u32At(std::size_t offset) const;
    // Reads one whole block into the buffer; sets type_ and the body span.
    kv::Result<bool> readBlock();
    kv::Status parseSectionHeader(std::span<const std::uint8_t> body);
    kv::Status parseInterface(std::span<const std::uint8_t> body);

    std::unique_ptr<ByteSource> source_;
    // Read window: bytes [begin_, end_) of buffer_ are read but not yet used.
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool started_ = false;  // the section header block has been read
    bool bigEndian_ = false;
    std::uint32_t blockType_ = 0;
    std::span<const std::uint8_t> body_;
    // Snap length of the current section's first interface (simple packet blocks).
    std::uint32_t sectionSnapLen_ = 0;
    bool sectionHasInterface_ = false;
    std::uint16_t linkType_ = 0;
    bool haveInterface_ = false;
};

}  // namespace kv::discovery
