#pragma once
// Line-by-line reading of a tool's captured output, with the 64 KiB line limit the
// parsers share: a line of 65536 bytes or more (before its line feed) stops the reading
// with an error.

#include <cstddef>
#include <functional>
#include <string_view>

#include "common/error.h"

namespace kv::netdiag {

inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// Error code of the too-long-line error.
inline constexpr std::string_view kLineTooLong = "line_too_long";

// Calls `visit` with every line (without LF or CR LF, not trimmed) until it returns
// false or the text ends. Lines before a too-long line are still visited.
Status scanLines(std::string_view text, const std::function<bool(std::string_view)>& visit);

}  // namespace kv::netdiag
