#pragma once
// Small text helpers shared by the modules: trimming, case folding of ASCII letters,
// line splitting and the double-quoted form with backslash escapes ("%q").

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Removes white space (blank, tab, line feed, vertical tab, form feed, carriage return,
// U+0085 and U+00A0) from both ends.
std::string_view trimSpace(std::string_view s);

// Lower-cases the ASCII letters; other bytes are kept.
std::string asciiLower(std::string_view s);

// Compares ignoring the case of ASCII letters.
bool equalFold(std::string_view a, std::string_view b);
bool startsWithFold(std::string_view s, std::string_view prefix);

// Splits at line feeds; a carriage return before a line feed is dropped. A final
// line without line feed is kept; an empty input gives no lines.
std::vector<std::string_view> splitLines(std::string_view s);

// Splits at every occurrence of `sep` (like strings.Split: n separators give n+1 parts).
std::vector<std::string_view> splitAll(std::string_view s, std::string_view sep);

// A comma list: splits at every comma, trims each item (as trimSpace) and keeps the
// non-empty items in their order.
std::vector<std::string> splitAndTrim(std::string_view s);

// The two-character backslash escape of \a, \b, \f, \n, \r, \t and \v; empty for any
// other character.
std::string_view shortEscape(char32_t r);

// Double-quoted text with backslash escapes for the quote, the backslash and characters
// that are not printable; bytes that are not valid UTF-8 appear as \xNN.
std::string quote(std::string_view s);

// The value of a hexadecimal digit (either letter case); -1 for any other character.
int hexDigitValue(char c);

// Decimal text of an integer (kept here so callers need no stream).
std::string decimal(long long v);

// Appends the decimal digits of v, with leading zeros up to `width` digits.
void appendZeroPadded(std::string& out, long long v, int width);

}  // namespace kv
