/*
 * Builds request ids from 16 random bytes. The source and the time are parameters of the inner
 * function, and newRequestID passes in the system's own.
 */
#include "logging/request_id.h"

#include <chrono>

#include "common/text.h"
#include "logging/random_source.h"

namespace kv::logging {

std::string formatRequestID(std::array<std::uint8_t, 16> bytes) {
    // Keeps the low four bits and puts 4 above them: 0xAB becomes 0x4B, so the third group starts
    // with 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // 0xFF becomes 0xBF; the fourth group starts with 8, 9, a or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

std::string newRequestIDFrom(const RandomSource& source, std::int64_t nowNanos) {
    std::array<std::uint8_t, 16> bytes{};
    // Calling an empty std::function would throw, so it is tested first.
    if (!source || !source(bytes)) {
        return "fallback-" + decimal(nowNanos);
    }
    return formatRequestID(bytes);
}

std::string newRequestID() {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return newRequestIDFrom(fillRandom, static_cast<std::int64_t>(now));
}

}  // namespace kv::logging
