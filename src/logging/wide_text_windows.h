#pragma once
// UTF-8 <-> UTF-16 for the wide Win32 calls of this module.

#include <string>
#include <string_view>

namespace kv::logging {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The system's message text for a Win32 error code, without the trailing line break.
std::string win32ErrorText(unsigned long code);

}  // namespace kv::logging
