#pragma once
// Writes benchmark captures: ordinary (non-discovery) Ethernet frames of one length, as
// pcapng or classic pcap.

#include <cstddef>
#include <string>

#include "common/error.h"

namespace kv::discovery::bench {

kv::Status writeBenchCapture(const std::string& path, std::size_t frames, std::size_t frameLength);

// The same frames as a classic pcap file (little-endian, microseconds), written as they
// are made.
kv::Status writeBenchPcap(const std::string& path, std::size_t frames, std::size_t frameLength);

}  // namespace kv::discovery::bench
