#pragma once
// A cursor over a byte span whose reads never run past the end. A read that does not
// fit leaves the cursor where it was, returns zero (or an empty span) and sets the
// failure flag, which stays set; callers check `ok()` once after a group of reads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool empty() const { return remaining() == 0; }

    std::uint8_t u8() {
        if (!take(1)) {
            return 0;
        }
        return data_[pos_ - 1];
    }
    std::uint16_t u16be() {
        if (!take(2)) {
            return 0;
        }
        const auto* p = &data_[pos_ - 2];
        return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    }
    std::uint16_t u16le() {
        if (!take(2)) {
            return 0;
        }
        const auto* p = &data_[pos_ - 2];
        return static_cast<std::uint16_t>((p[1] << 8) | p[0]);
    }
    std::uint32_t u32be() {
        if (!take(4)) {
            return 0;
        }
        const auto* p = &data_[pos_ - 4];
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    }
    std::uint32_t u32le() {
        if (!take(4)) {
            return 0;
        }
        const auto* p = &data_[pos_ - 4];
        return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]};
    }
    // Reads in the given byte order (big-endian when `bigEndian`).
    std::uint16_t u16(bool bigEndian) { return bigEndian ? u16be() : u16le(); }
    std::uint32_t u32(bool bigEndian) { return bigEndian ? u32be() : u32le(); }

    // The next n bytes as a view into the underlying data.
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!take(n)) {
            return {};
        }
        return data_.subspan(pos_ - n, n);
    }
    bool skip(std::size_t n) { return take(n); }
    // Everything not yet read; the cursor moves to the end.
    std::span<const std::uint8_t> rest() {
        auto r = data_.subspan(pos_);
        pos_ = data_.size();
        return r;
    }

  private:
    bool take(std::size_t n) {
        if (!ok_ || n > remaining()) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The bytes of a span seen as text (no copy, no conversion).
inline std::string_view asText(std::span<const std::uint8_t> b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace kv
