#pragma once
// Writes a pcapng capture: one section header, one interface description per interface
// (nanosecond time stamps, the name when given) and one enhanced packet block per frame,
// little-endian.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"

namespace kv::discovery {

struct PcapngInterface {
    std::uint16_t linkType = 1;
    std::uint32_t snapLen = 262144;
    std::string name;  // written as if_name when not empty
};

class PcapngWriter {
  public:
    // Creates (or truncates) the file and writes the section header and one unnamed
    // interface.
    static kv::Result<PcapngWriter> create(const std::string& path, std::uint16_t linkType = 1,
                                           std::uint32_t snapLen = 262144);
    // The same with the given interfaces, numbered from 0 in order.
    static kv::Result<PcapngWriter> create(const std::string& path,
                                           std::span<const PcapngInterface> interfaces);

    PcapngWriter(PcapngWriter&& other) noexcept;
    PcapngWriter& operator=(PcapngWriter&& other) noexcept;
    PcapngWriter(const PcapngWriter&) = delete;
    PcapngWriter& operator=(const PcapngWriter&) = delete;
    ~PcapngWriter();

    // Appends one frame of the interface; frames longer than its snap length are cut.
    kv::Status writePacket(std::uint64_t timestampNs, std::span<const std::uint8_t> frame,
                           std::uint32_t originalLength, std::uint32_t interfaceId = 0);
    // Flushes and closes the file; later writes fail. Safe to call twice.
    kv::Status close();

  private:
    PcapngWriter(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

    std::FILE* file_ = nullptr;
    std::string path_;
    std::vector<std::uint32_t> snapLens_;  // per interface
};

}  // namespace kv::discovery
