#pragma once
// Request identifiers: random version 4 UUIDs in lower-case 8-4-4-4-12 form.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kv::logging {

using RandomSource = std::function<bool(std::span<std::uint8_t>)>;

// Sets the version (0100) and variant (10) bits and writes the 36-character form.
std::string formatRequestID(std::array<std::uint8_t, 16> bytes);

// 16 bytes from `source`; "fallback-<nowNanos>" when the source fails.
std::string newRequestIDFrom(const RandomSource& source, std::int64_t nowNanos);

// From the system's cryptographic random source and the current time.
std::string newRequestID();

}  // namespace kv::logging
