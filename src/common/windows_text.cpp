/*
 * Converts between UTF-8 and UTF-16 with two system calls each way, the first for the size and the
 * second for the text, and builds error messages on top of that. A conversion whose size cannot be
 * found gives an empty string.
 */
#include "common/windows_text.h"

#include <cstdio>

#include "common/text.h"

namespace kv {

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // The input length is passed explicitly, so the text needs no terminator and none is counted
    // in the size.
    int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

std::string fromWide(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                          nullptr, nullptr);
    return utf8;
}

std::string windowsErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer in `buffer`, hence the
    // cast of a pointer to a pointer. IGNORE_INSERTS is needed because no arguments are given for
    // placeholders in the message.
    DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        // Makes an owned copy before the system's buffer is released below.
        text = std::string(trimSpace(fromWide(std::wstring_view(buffer, length))));
    }
    if (buffer != nullptr) {
        ::LocalFree(buffer);
    }
    if (text.empty()) {
        // Room for "0x", eight digits and the terminator: code 5 gives 0x00000005.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        text = hex;
    }
    return text;
}

}  // namespace kv
