/*
 * Works out the folders and base paths from which Windows tools are started: an optional override
 * read from a file beside the running program, the system folder, and a tool's path inside it.
 * Failures are reported as an empty string, not as an error, so callers must check for empty.
 */
#include "platform/tool_folder_windows.h"

#include <windows.h>

#include <cwctype>
#include <string>

#include "platform/windows_text.h"

namespace kv::platform {

namespace {

// A folder's path is at most this long (the long-path limit); the file is read no further.
constexpr DWORD kMaxOverrideBytes = 32767 * 3;

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (got == 0) {
            return {};
        }
        // A result equal to the buffer size means the path was cut off, so only a smaller one is
        // complete. The buffer doubles from 260 until it holds the path; a path that does not fit
        // at 33280 is given up.
        if (got < path.size()) {
            path.resize(got);
            return path;
        }
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
}

bool lowerEquals(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::wstring toolFolderOverride() {
    const std::wstring program = modulePath();
    if (program.empty()) {
        return {};
    }
    const std::wstring file = program + L".tool-folder";
    // The file itself, not what a link in its place points to.
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return {};
    }
    // The one byte beyond the limit reveals an oversized file, which is then refused outright and
    // not cut to a wrong path.
    std::string bytes(kMaxOverrideBytes + 1, '\0');
    DWORD got = 0;
    const BOOL read = ::ReadFile(h, bytes.data(), kMaxOverrideBytes + 1, &got, nullptr);
    ::CloseHandle(h);
    if (!read || got > kMaxOverrideBytes) {
        return {};
    }
    bytes.resize(got);
    // Only the first line counts, with either line ending; blanks after the path are dropped,
    // blanks before it are kept.
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end != std::string::npos) {
        bytes.resize(end);
    }
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\t')) {
        bytes.pop_back();
    }
    return toWide(bytes);
}

std::wstring systemFolder() {
    // With no buffer the call returns the size including the terminator; the second call returns
    // the length without it, so `got >= size` means the path did not fit.
    const UINT size = ::GetSystemDirectoryW(nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring folder(size, L'\0');
    const UINT got = ::GetSystemDirectoryW(folder.data(), size);
    if (got == 0 || got >= size) {
        return {};
    }
    folder.resize(got);
    return folder;
}

std::wstring systemToolBase(const std::wstring& folder, std::wstring_view name) {
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') {
        path += L'\\';
    }
    // The name is matched without regard to case, so "PowerShell" also gets the subfolder, but
    // "powershell.exe" does not match.
    if (lowerEquals(name, L"powershell")) {
        path += L"WindowsPowerShell\\v1.0\\";
    }
    path += name;
    return path;
}

}  // namespace kv::platform
