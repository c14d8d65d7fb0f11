#pragma once
// UTF-8 decoding of one character and the repair of invalid byte sequences.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

struct Utf8Decoded {
    char32_t rune = 0;
    std::size_t length = 1;  // bytes consumed (1 for an invalid byte)
    bool valid = false;
};

// Decodes the character at the front of s (s must not be empty). Overlong forms,
// surrogates and values above U+10FFFF are invalid.
Utf8Decoded decodeUtf8(std::string_view s);

// Replaces every invalid byte by U+FFFD (EF BF BD).
std::string repairUtf8(std::string_view s);

}  // namespace kv
