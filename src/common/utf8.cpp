/*
 * Decodes and checks one UTF-8 character at a time; after a failure repairUtf8 advances a single
 * byte, so valid text behind a bad byte is kept.
 */
#include "common/utf8.h"

namespace kv {

Utf8Decoded decodeUtf8(std::string_view s) {
    Utf8Decoded d;
    if (s.empty()) {
        return d;
    }
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    std::size_t need = 0;
    // The smallest value that needs this many bytes. It exposes overlong forms: C0 80 decodes to
    // 0, which is below 0x80.
    char32_t min = 0;
    char32_t r = 0;
    if ((b0 & 0xE0) == 0xC0) {
        need = 2;
        min = 0x80;
        r = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 3;
        min = 0x800;
        r = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 4;
        min = 0x10000;
        r = b0 & 0x07;
    } else {
        return d;
    }
    // Keeps the loop below from reading past the end of a sequence that is cut off.
    if (s.size() < need) {
        return d;
    }
    for (std::size_t i = 1; i < need; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            return d;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        r = (r << 6) | (b & 0x3F);
    }
    if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) {
        return d;
    }
    return {r, need, true};
}

std::string repairUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        Utf8Decoded d = decodeUtf8(s.substr(i));
        if (d.valid) {
            out.append(s.substr(i, d.length));
            i += d.length;
        } else {
            // A cut-off sequence gives one mark per byte: E2 82 alone gives two.
            out += "\xEF\xBF\xBD";
            i += 1;
        }
    }
    return out;
}

}  // namespace kv
