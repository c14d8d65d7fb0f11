/*
 * Supplies the capture readers with bytes from a file or from memory, through a window that keeps
 * the unread part contiguous. Bytes enter at `end_` in `fill` and leave at `begin_`, while
 * `position_` counts those that left. Once the source delivers nothing, `atEnd_` stays set and the
 * source is not read again.
 */
#include "discovery/capture_source.h"

#include "discovery/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv::discovery {

namespace {

constexpr std::size_t readChunk = 64 * 1024;  // first size of the read window

}  // namespace

kv::Result<std::unique_ptr<FileSource>> FileSource::open(const std::string& path) {
    auto opened = openRegularFile(path);
    if (!opened) {
        return opened.error();
    }
    std::FILE* f = *opened;
    // The readers read in large pieces of their own; no second buffer in between.
    std::setvbuf(f, nullptr, _IONBF, 0);
    return std::make_unique<FileSource>(f);
}

FileSource::~FileSource() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::size_t FileSource::read(std::uint8_t* dst, std::size_t n) {
    // Cleared so that an older errno is not recorded as the cause; EIO stands in when the failed
    // read sets none.
    errno = 0;
    const std::size_t got = std::fread(dst, 1, n, file_);
    if (got < n && std::ferror(file_) && readError_ == 0) {
        readError_ = errno != 0 ? errno : EIO;
    }
    return got;
}

std::string FileSource::errorText() const {
    if (file_ != nullptr && std::ferror(file_)) {
        return std::string("read error: ") + std::strerror(readError_ != 0 ? readError_ : EIO);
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

ReadWindow::ReadWindow(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
    buffer_.resize(readChunk);
}

std::size_t ReadWindow::fill(std::size_t n) {
    if (end_ - begin_ >= n) {
        return n;
    }
    // Moving the unread bytes to the front frees room before any growth, and makes spans taken
    // from `data` earlier stale.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < n && !atEnd_) {
        // The window grows only while data keeps arriving.
        if (end_ == buffer_.size()) {
            // With n = 200000 the buffer goes from 65536 to 131072 and then to 200000 octets, each
            // step only after the buffer is full.
            buffer_.resize(std::min(n, buffer_.size() * 2));
        }
        const std::size_t got = source_->read(buffer_.data() + end_, buffer_.size() - end_);
        if (got == 0) {
            atEnd_ = true;
        }
        end_ += got;
    }
    return std::min(n, end_ - begin_);
}

kv::Status ReadWindow::skip(std::uint64_t n) {
    while (n > 0) {
        // Refills only an empty window and asks for no more than the buffer's size, so a long skip
        // never enlarges it.
        if (end_ == begin_ &&
            fill(static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size()))) == 0) {
            return shortRead();
        }
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - begin_));
        begin_ += take;
        position_ += take;
        n -= take;
    }
    return {};
}

kv::Error ReadWindow::shortRead() const {
    const std::string err = source_->errorText();
    return kv::Error(err.empty() ? "unexpected end of file" : err);
}

}  // namespace kv::discovery
