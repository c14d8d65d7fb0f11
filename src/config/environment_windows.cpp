/*
 * Reads a variable through the wide-character Windows API, converting the name from UTF-8 and the
 * value back to it. An unset variable, an empty one and a value that fails to convert all give an
 * empty string.
 */
#include <windows.h>

#include <string>

#include "config/environment.h"

namespace kv::config {

namespace {

std::wstring toWide(std::string_view s) {
    if (s.empty()) {
        return {};
    }
    // This call only measures. With an explicit length no terminating zero is counted, so `n` is
    // exactly the text's size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string toUtf8(std::wstring_view s) {
    if (s.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

}  // namespace

std::string environmentValue(std::string_view name) {
    const std::wstring wname = toWide(name);
    // The size asked for includes the terminating zero; the value may change between
    // the two calls, so ask again while it grows.
    DWORD size = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    while (size > 0) {
        std::wstring buf(size, L'\0');
        const DWORD got = GetEnvironmentVariableW(wname.c_str(), buf.data(), size);
        if (got == 0) {
            return {};
        }
        // On success `got` leaves out the terminating zero: for "abc", size is 4 and got 3.
        // Otherwise it is the larger size needed.
        if (got < size) {
            buf.resize(got);
            return toUtf8(buf);
        }
        size = got;
    }
    return {};
}

}  // namespace kv::config
