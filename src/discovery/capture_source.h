#pragma once
// Where capture readers get their bytes from, and the read window they share: bytes are
// read in large pieces into a buffer that grows only while data keeps arriving, so a
// length field that promises more than the file holds costs no large allocation.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"

namespace kv::discovery {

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
    // Opens the file for reading, only a regular file (openRegularFile); the error text
    // is "open <path>: <reason>".
    static kv::Result<std::unique_ptr<FileSource>> open(const std::string& path);
    explicit FileSource(std::FILE* file) : file_(file) {}
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    // "read error: <cause>" after a failed read.
    std::string errorText() const override;

  private:
    std::FILE* file_ = nullptr;
    int readError_ = 0;  // errno of the failed read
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

// The unread part of a source, held in a window of the buffer.
class ReadWindow {
  public:
    explicit ReadWindow(std::unique_ptr<ByteSource> source);

    // Makes n bytes available (fewer only at the end of the data) and returns how many
    // are. Callers keep n within their own limit; the buffer never grows beyond it.
    std::size_t fill(std::size_t n);
    // The bytes available now; valid until the next `fill`.
    std::span<const std::uint8_t> data() const { return {buffer_.data() + begin_, end_ - begin_}; }
    void consume(std::size_t n) {
        begin_ += n;
        position_ += n;
    }
    // How many octets of the source have been consumed or skipped so far.
    std::uint64_t position() const { return position_; }
    // Passes over n bytes without holding them all in memory.
    kv::Status skip(std::uint64_t n);
    // The error for data that ended too early: the source's read error, or
    // "unexpected end of file".
    kv::Error shortRead() const;
    std::string sourceError() const { return source_->errorText(); }

  private:
    std::unique_ptr<ByteSource> source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::uint64_t position_ = 0;
};

}  // namespace kv::discovery
