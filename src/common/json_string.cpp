#include "common/json_string.h"

#include "common/text.h"
#include "common/utf8.h"

namespace kv {

namespace {

void appendEscape(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(code >> shift) & 0xF];
    }
}

// "<", ">" and "&" keep the text safe inside HTML; U+2028 and U+2029 inside script.
bool escapedForHtml(char32_t r) {
    return r == '<' || r == '>' || r == '&' || r == 0x2028 || r == 0x2029;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const Utf8Decoded d = decodeUtf8(s.substr(i));
        if (!d.valid) {
            out += "\xEF\xBF\xBD";  // U+FFFD for the invalid byte
            i += 1;
            continue;
        }
        const char32_t r = d.rune;
        if (r == '"' || r == '\\') {
            out += '\\';
            out += static_cast<char>(r);
        } else if (r < 0x20 || escapedForHtml(r)) {
            // JSON knows no \a and \v: those take the \u form like the other controls.
            const std::string_view e = r == '\a' || r == '\v' ? "" : shortEscape(r);
            if (e.empty()) {
                appendEscape(out, static_cast<unsigned>(r));
            } else {
                out += e;
            }
        } else {
            out.append(s.substr(i, d.length));
        }
        i += d.length;
    }
    out += '"';
}

std::string jsonString(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    appendJsonString(out, s);
    return out;
}

}  // namespace kv
