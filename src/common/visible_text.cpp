/*
 * Copies printable ASCII directly and sends the other bytes through the UTF-8 decoder, whose
 * result decides between a copy and an escape.
 */
#include "common/visible_text.h"

#include "common/utf8.h"

namespace kv {

namespace {

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f);
}

// Two digits are enough: the callers pass a single byte or a control character of at most 0x9f.
void appendEscape(std::string& out, unsigned value) {
    constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[(value >> 4) & 0xf];
    out += digits[value & 0xf];
}

}  // namespace

std::string visibleText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += s[i];
            ++i;
            continue;
        }
        const Utf8Decoded d = decodeUtf8(s.substr(i));
        if (!d.valid) {
            appendEscape(out, byte);
            ++i;
        } else if (isControl(d.rune)) {
            // The code point is written, not its bytes: C2 9B gives \x9b, just as a stray byte 9B
            // does, so the two cannot be told apart in the output.
            appendEscape(out, static_cast<unsigned>(d.rune));
            i += d.length;
        } else {
            out.append(s.substr(i, d.length));
            i += d.length;
        }
    }
    return out;
}

}  // namespace kv
