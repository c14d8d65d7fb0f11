#pragma once
// Streaming reader of classic libpcap capture files: both byte orders, time stamps in
// microseconds or nanoseconds, Ethernet link type only. A record longer than
// `maxBlockLength` is an error; its length is checked before anything is read.

#include <cstdint>
#include <string_view>

#include "common/error.h"
#include "discovery/capture_reader.h"

namespace kv::discovery {

class PcapReader final : public CaptureReader {
  public:
    static constexpr std::size_t fileHeaderLength = 24;
    static constexpr std::size_t recordHeaderLength = 16;

    // True when the four octets are one of the format's magic numbers.
    static bool hasMagic(std::span<const std::uint8_t> first4);

    // Reads the file header. Errors name what was found: a header cut short, a version
    // other than 2, a link type other than Ethernet.
    static kv::Result<PcapReader> create(ReadWindow window);

    kv::Result<bool> next(CapturedPacket& packet) override;
    std::uint16_t linkType() const override { return linkType_; }
    std::size_t interfaceCount() const override { return 1; }
    std::string_view interfaceName(std::uint32_t) const override { return {}; }
    std::uint64_t blockOffset() const override { return recordOffset_; }
    // Time stamps count nanoseconds (else microseconds) since 1970.
    bool nanoseconds() const { return nano_; }

  private:
    explicit PcapReader(ReadWindow window) : window_(std::move(window)) {}

    ReadWindow window_;
    bool bigEndian_ = false;
    bool nano_ = false;
    std::uint16_t linkType_ = 0;
    std::uint64_t records_ = 0;
    std::uint64_t recordOffset_ = 0;
};

}  // namespace kv::discovery
