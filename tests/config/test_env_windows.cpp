/*
 * Implements the environment helpers through the wide Windows calls, converting UTF-8 names and
 * values on the way in and back on the way out. An absent optional stands for a variable that does
 * not exist, an empty string for one without text.
 */
#include <windows.h>

#include <vector>

#include "config/test_env.h"

namespace kv::config::testing {

namespace {

std::wstring wide(const std::string& s) {
    // The length is passed explicitly, so n counts no terminator; empty input gives 0 and an empty
    // result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string fromWide(const std::wstring& s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

}  // namespace

void setEnv(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring n = wide(name);
    if (value) {
        SetEnvironmentVariableW(n.c_str(), wide(*value).c_str());
    } else {
        SetEnvironmentVariableW(n.c_str(), nullptr);
    }
}

std::optional<std::string> getEnv(const std::string& name) {
    const std::wstring n = wide(name);
    // A size of 0 is ambiguous, so the error code is cleared first; a stale one could otherwise
    // pass for "not found".
    SetLastError(0);
    const DWORD size = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::string();
    }
    std::wstring buf(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(n.c_str(), buf.data(), size);
    // The first call's size includes the terminator, this count does not: for "abc" 4 shrinks to
    // 3.
    buf.resize(got);
    return fromWide(buf);
}

unsigned processId() {
    return static_cast<unsigned>(GetCurrentProcessId());
}

}  // namespace kv::config::testing
