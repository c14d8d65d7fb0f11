// Outside text on a terminal: control characters shown, everything else kept.

#include "common/visible_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kv {
namespace {

// The escape names the character, not its bytes: C2 9B is U+009B and becomes \x9b. Bytes that form
// no UTF-8 character are written one by one, so C2 7F gives \xc2\x7f. A backslash in the input
// stays single, so the output cannot be turned back for certain.
TEST(VisibleText, ControlCharactersAreWrittenAsHexEscapes) {
    using namespace std::string_literals;
    // Some inputs are split into several literals because a hex escape takes every hex digit after
    // it: "\x9B2J" would read 9B2 as one number. The `s` suffix keeps the bytes after a NUL.
    const struct {
        const char* name;
        std::string in;
        std::string want;
    } cases[] = {
        {"plain ASCII unchanged", "Gi1/0/24 uplink-sw01", "Gi1/0/24 uplink-sw01"},
        {"UTF-8 text unchanged", "Z\xC3\xBCrich \xE2\x80\x94 \xF0\x9F\x98\x80",
         "Z\xC3\xBCrich \xE2\x80\x94 \xF0\x9F\x98\x80"},
        {"backslash and quote unchanged", "DOMAIN\\user \"x\"", "DOMAIN\\user \"x\""},
        {"clear screen and cursor home", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {"carriage return that would rewrite a line", "Gi1/0/1\rPort description: Gi9",
         "Gi1/0/1\\x0dPort description: Gi9"},
        {"line feed, tab, bell, backspace", "a\nb\tc\ad\be", "a\\x0ab\\x09c\\x07d\\x08e"},
        {"NUL and DEL", "a\0b\x7f"s, "a\\x00b\\x7f"},
        {"C1 CSI and OSC as UTF-8 characters",
         "\xC2\x9B"
         "2J \xC2\x9D"
         "0;t\xC2\x9C",
         "\\x9b2J \\x9d0;t\\x9c"},
        {"first and last C1, neighbours kept", "\xC2\x80\xC2\x9F\xC2\xA0\xC2\x7F",
         "\\x80\\x9f\xC2\xA0\\xc2\\x7f"},
        {"bytes that are not UTF-8, a raw 8-bit CSI among them",
         "\x9b"
         "2J\xff\xC3",
         "\\x9b2J\\xff\\xc3"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleText(c.in), c.want);
    }
}

TEST(VisibleText, EveryControlCharacterIsEscaped) {
    // No byte below 0x20, DEL or a C1 character is left in the output for any input
    // made of one such character between two letters.
    for (char32_t c = 0; c <= 0x9f; ++c) {
        if (c >= 0x20 && c < 0x7f) {
            continue;
        }
        std::string in = "a";
        // U+0080 to U+009F are C2 and then a byte equal to the code point, so 0x9b becomes C2 9B.
        if (c < 0x80) {
            in += static_cast<char>(c);
        } else {
            in += static_cast<char>(0xC2);
            in += static_cast<char>(c);
        }
        in += "b";
        const std::string out = visibleText(in);
        // Holds "a", the four characters of the escape, "b" and the closing NUL: seven of the
        // eight bytes.
        char want[8];
        std::snprintf(want, sizeof want, "a\\x%02xb", static_cast<unsigned>(c));
        EXPECT_EQ(out, want) << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace kv
