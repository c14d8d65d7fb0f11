/*
 * Trims, splits, compares and quotes text byte by byte, independent of the locale. The trimming
 * and splitting functions that return views point into the caller's text, which must outlive them;
 * splitAndTrim combines the two and copies the items it keeps. Case folding touches ASCII letters
 * alone, so it cannot damage a UTF-8 sequence. quote decodes its input one character at a time and
 * tests the escape forms in a fixed order, where the first match wins.
 */
#include "common/text.h"

#include <cstdint>

#include "common/utf8.h"

namespace kv {

namespace {

bool asciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// U+0085 and U+00A0 are the two-byte sequences C2 85 and C2 A0.
bool twoByteSpace(char first, char second) {
    // char may be signed, and a negative value would not equal 0xC2; hence the casts.
    return static_cast<unsigned char>(first) == 0xC2 &&
           (static_cast<unsigned char>(second) == 0x85 ||
            static_cast<unsigned char>(second) == 0xA0);
}

// Length of the white-space character at the front of s (0 when none).
std::size_t spaceAtFront(std::string_view s) {
    if (!s.empty() && asciiSpace(s.front())) {
        return 1;
    }
    return s.size() >= 2 && twoByteSpace(s[0], s[1]) ? 2 : 0;
}

// Length of the white-space character at the back of s (0 when none).
std::size_t spaceAtBack(std::string_view s) {
    if (!s.empty() && asciiSpace(s.back())) {
        return 1;
    }
    // The last byte alone does not decide: U+00E0 is C3 A0 and also ends in A0, and cutting there
    // would split the character.
    return s.size() >= 2 && twoByteSpace(s[s.size() - 2], s.back()) ? 2 : 0;
}

char lowerByte(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Decides what quote copies unchanged. The invisible characters listed here are refused so that
// they show up as escapes in the quoted text.
bool printableRune(char32_t r) {
    if (r < 0x20 || r == 0x7F) {
        return false;
    }
    if (r >= 0x80 && r <= 0x9F) {
        return false;
    }
    switch (r) {
        case 0xAD:    // soft hyphen
        case 0x2028:  // line separator
        case 0x2029:  // paragraph separator
        case 0xFEFF:  // byte-order mark
            return false;
        default:
            break;
    }
    if (r >= 0x200B && r <= 0x200F) {
        return false;
    }
    if (r >= 0xD800 && r <= 0xDFFF) {
        return false;
    }
    if (r == 0xFFFE || r == 0xFFFF) {
        return false;
    }
    return true;
}

// Writes exactly `digits` digits, highest first: 0x2028 with 4 digits is shifted by 12, 8, 4 and 0
// and gives 2028. Bits above that width are dropped.
void appendHex(std::string& out, std::uint32_t v, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHex[(v >> shift) & 0xF];
    }
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
    // Each round shortens s by one whole character, and a length of 0 ends the loop, so text of
    // nothing but white space ends up as an empty view.
    while (std::size_t n = spaceAtFront(s)) {
        s.remove_prefix(n);
    }
    while (std::size_t n = spaceAtBack(s)) {
        s.remove_suffix(n);
    }
    return s;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = lowerByte(c);
    }
    return out;
}

bool equalFold(std::string_view a, std::string_view b) {
    // Folding keeps the length, so different sizes settle the answer, and the loop can index both
    // texts with one counter.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerByte(a[i]) != lowerByte(b[i])) {
            return false;
        }
    }
    return true;
}

bool startsWithFold(std::string_view s, std::string_view prefix) {
    // The size test must come first: substr would otherwise yield a shorter text than the prefix.
    // An empty prefix matches any text.
    return s.size() >= prefix.size() && equalFold(s.substr(0, prefix.size()), prefix);
}

std::vector<std::string_view> splitLines(std::string_view s) {
    std::vector<std::string_view> lines;
    while (!s.empty()) {
        std::size_t nl = s.find('\n');
        // Without a line feed nl is npos, and substr then takes all that is left.
        std::string_view line = s.substr(0, nl);
        // A carriage return at the very end of the input has no line feed after it and stays:
        // "a\r\nb\r" gives "a" and "b\r".
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) {
            break;
        }
        // After a final line feed s is empty and the loop ends, so "a\n" gives one line and
        // "a\n\n" gives two.
        s.remove_prefix(nl + 1);
    }
    return lines;
}

std::vector<std::string_view> splitAll(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> parts;
    // An empty separator would be found at `start` again and again without moving forward, and the
    // loop below would not end.
    if (sep.empty()) {
        parts.push_back(s);
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        // The search resumes behind the whole separator, so matches do not overlap. A separator at
        // the end leaves start equal to the size, for which substr gives the last, empty part.
        start = at + sep.size();
    }
}

std::vector<std::string> splitAndTrim(std::string_view s) {
    std::vector<std::string> items;
    if (s.empty()) {
        return items;
    }
    for (std::string_view item : splitAll(s, ",")) {
        item = trimSpace(item);
        // Tested after trimming, so an item of blanks is dropped too: "a, ,b" gives "a" and "b".
        if (!item.empty()) {
            items.emplace_back(item);
        }
    }
    return items;
}

std::string_view shortEscape(char32_t r) {
    switch (r) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\v':
            return "\\v";
        default:
            return {};
    }
}

std::string quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        Utf8Decoded d = decodeUtf8(s.substr(i));
        if (!d.valid) {
            out += "\\x";
            appendHex(out, static_cast<unsigned char>(s[i]), 2);
            // One byte is skipped, not a whole sequence, so decoding resumes at the next byte: C3
            // 41 becomes \xc3 followed by A.
            i += 1;
            continue;
        }
        char32_t r = d.rune;
        // Must precede the printable test, which accepts both characters and would copy them
        // without a backslash.
        if (r == '"' || r == '\\') {
            out += '\\';
            out += static_cast<char>(r);
        } else if (printableRune(r)) {
            out.append(s.substr(i, d.length));
        } else if (const std::string_view e = shortEscape(r); !e.empty()) {
            out += e;
        } else if (r < 0x80) {
            // What remains below 0x80 is DEL and the controls without a short form: 0x1B gives
            // \x1b.
            out += "\\x";
            appendHex(out, r, 2);
        } else if (r < 0x10000) {
            out += "\\u";
            appendHex(out, r, 4);
        } else {
            out += "\\U";
            appendHex(out, r, 8);
        }
        i += d.length;
    }
    out += '"';
    return out;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string decimal(long long v) {
    return std::to_string(v);
}

void appendZeroPadded(std::string& out, long long v, int width) {
    const std::string digits = std::to_string(v < 0 ? -v : v);
    if (v < 0) {
        out += '-';
    }
    // The sign is not counted in the width: -7 with width 2 gives "-07". A number longer than the
    // width is written in full.
    for (int i = static_cast<int>(digits.size()); i < width; ++i) {
        out += '0';
    }
    out += digits;
}

}  // namespace kv
