#pragma once
// The caption of the operating-system line, the one per-platform choice both the device
// card and the support report take it from (os_caption_windows.cpp, os_caption_linux.cpp).
// On Windows the line holds the Windows version; elsewhere the OS description.

#include <string_view>

namespace kv::catalog {

// The catalog key of the device card's caption: "device_windows_key" ("Windows:") on
// Windows, "device_os_key" ("Operating system:") elsewhere.
std::string_view osCaptionKey();

// The report's caption, in English as support reads it: "Windows version" on Windows,
// "Operating system" elsewhere.
std::string_view reportOsCaption();

}  // namespace kv::catalog
