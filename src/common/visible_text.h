#pragma once
// Text from outside (LLDP and CDP fields, capture-file interface names, host and DNS
// names) made safe to print on a terminal: a control character could move the cursor,
// clear the screen or rewrite a line that was printed before it.

#include <string>
#include <string_view>

namespace kv {

// `s` with every C0 control character (U+0000 to U+001F), DEL (U+007F) and C1 control
// character (U+0080 to U+009F) written as "\x" and two lower-case hexadecimal digits of
// its code point ("\x1b" for ESC, "\x9b" for CSI), and every byte that is not part of a
// valid UTF-8 sequence written the same way ("\xff"). All other characters, UTF-8 text
// included, are kept as they are; a backslash stays a single backslash.
std::string visibleText(std::string_view s);

}  // namespace kv
