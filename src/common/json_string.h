#pragma once
// The one JSON string writer of both programs (the logger's JSON lines, jackprobe's JSON
// report): a quoted string with the standard escapes, and "<", ">", "&", U+2028 and
// U+2029 escaped as well so that the text is safe inside HTML and script; bytes that
// are not valid UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace kv {

// Appends `s` as a JSON string: '"' and '\' escaped; \b, \f, \n, \r and \t for those
// control characters and \u00XX (lower-case hex) for the other ones below 0x20; "<",
// ">" and "&" as \u003c, \u003e and \u0026; U+2028 and U+2029 as \u2028 and \u2029;
// every other character as it is.
void appendJsonString(std::string& out, std::string_view s);

// The same as a new text.
std::string jsonString(std::string_view s);

}  // namespace kv
