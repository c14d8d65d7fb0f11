#pragma once
// Writes a pcapng capture: one section header, one interface description (nanosecond
// time stamps) and one enhanced packet block per frame, little-endian.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "common/error.h"

namespace kv::discovery {

class PcapngWriter {
  public:
    // Creates (or truncates) the file and writes the section and interface headers.
    static kv::Result<PcapngWriter> create(const std::string& path, std::uint16_t linkType = 1,
                                           std::uint32_t snapLen = 262144);

    PcapngWriter(PcapngWriter&& other) noexcept;
    PcapngWriter& operator=(PcapngWriter&& other) noexcept;
    PcapngWriter(const PcapngWriter&) = delete;
    PcapngWriter& operator=(const PcapngWriter&) = delete;
    ~PcapngWriter();

    // Appends one frame; frames longer than the snap length are cut to it.
    kv::Status writePacket(std::uint64_t timestampNs, std::span<const std::uint8_t> frame,
                           std::uint32_t originalLength);
    // Flushes and closes the file; later writes fail. Safe to call twice.
    kv::Status close();

  private:
    PcapngWriter(std::FILE* file, std::string path, std::uint32_t snapLen)
        : file_(file), path_(std::move(path)), snapLen_(snapLen) {}

    std::FILE* file_ = nullptr;
    std::string path_;
    std::uint32_t snapLen_ = 0;
};

}  // namespace kv::discovery
