#pragma once
// The operating system's cryptographic random source.

#include <cstdint>
#include <span>

namespace kv::logging {

// Fills `out` completely; false when the source failed.
bool fillRandom(std::span<std::uint8_t> out);

}  // namespace kv::logging
