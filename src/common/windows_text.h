#pragma once
// Text between the project (UTF-8) and the Windows wide-character APIs (UTF-16), and
// the text of a Windows error code. Windows builds only.

#include <windows.h>

#include <string>
#include <string_view>

namespace kv {

std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view wide);

// The system's message for a Win32 error or HRESULT, trimmed; the code in hex when
// the system has no message.
std::string windowsErrorText(DWORD code);

}  // namespace kv
