#pragma once
// DNS message pieces as they go on the wire, for the tests that build answers: a 16-bit
// field in network order and a name as uncompressed labels.

#include <cstdint>
#include <string>
#include <vector>

namespace kv::netdiag::dnswire {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

inline void putName(Bytes& b, const std::string& dotted) {
    std::size_t start = 0;
    while (start < dotted.size()) {
        std::size_t dot = dotted.find('.', start);
        if (dot == std::string::npos) {
            dot = dotted.size();
        }
        b.push_back(static_cast<std::uint8_t>(dot - start));
        b.insert(b.end(), dotted.begin() + static_cast<long>(start),
                 dotted.begin() + static_cast<long>(dot));
        start = dot + 1;
    }
    b.push_back(0);
}

}  // namespace kv::netdiag::dnswire
