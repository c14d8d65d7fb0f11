#pragma once
// Streaming readers of capture files: pcapng and the classic libpcap format. A reader
// hands out one packet at a time from its read window; nothing is allocated per packet.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "common/error.h"
#include "discovery/capture_source.h"

namespace kv::discovery {

// One packet; `data` stays valid until the next call of `next`.
struct CapturedPacket {
    std::uint32_t interfaceId = 0;
    std::uint64_t timestamp = 0;  // in the interface's time stamp units, as stored
    std::uint32_t originalLength = 0;
    std::span<const std::uint8_t> data;
};

class CaptureReader {
  public:
    // Link type value of Ethernet.
    static constexpr std::uint16_t linkTypeEthernet = 1;
    // Largest packet (or pcapng block) accepted; a longer one is an error.
    static constexpr std::uint32_t maxBlockLength = 4u * 1024 * 1024;

    virtual ~CaptureReader() = default;
    // The next packet. false at the clean end of the data; an error for a damaged or
    // truncated packet.
    virtual kv::Result<bool> next(CapturedPacket& packet) = 0;
    // Link type of the capture's first interface (0 before an interface is seen).
    virtual std::uint16_t linkType() const = 0;
    // How many interfaces the packets so far may come from, and the name of one of them
    // (empty when the file does not name it).
    virtual std::size_t interfaceCount() const = 0;
    virtual std::string_view interfaceName(std::uint32_t interfaceId) const = 0;
    // The offset in the file of the block or record read last, or being read when `next`
    // failed: where a damaged or truncated part begins.
    virtual std::uint64_t blockOffset() const = 0;
};

// Starts reading a pcapng or classic pcap capture, told apart by its first four octets.
// Errors: "not a pcapng or pcap file (...)" with what was found instead, or the error of
// the format's reader.
kv::Result<std::unique_ptr<CaptureReader>> openCaptureReader(std::unique_ptr<ByteSource> source);

}  // namespace kv::discovery
