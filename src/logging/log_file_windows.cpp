#include <windows.h>

#include "logging/log_file.h"
#include "logging/paths.h"
#include "common/windows_text.h"

namespace kv::logging {

namespace {

kv::Error pathError(std::string_view op, const std::string& path, std::string reason) {
    return kv::Error(std::string(op) + " " + path + ": " + reason);
}

// 0: missing, 1: a folder, 2: something else.
int pathKind(const std::wstring& path) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        return 0;
    }
    return (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 2;
}

}  // namespace

// Permission bits do not apply on Windows; the folder inherits its parent's access list.
kv::Status makeDirAll(const std::string& dir) {
    const std::wstring wdir = toWide(dir);
    const int kind = pathKind(wdir);
    if (kind == 1) {
        return {};
    }
    if (kind == 2) {
        return pathError("mkdir", dir, "not a directory");
    }
    const std::string parent = dirName(dir, kWindowsPaths);
    if (parent != dir && parent != ".") {
        if (kv::Status st = makeDirAll(parent); !st.ok()) {
            return st;
        }
    }
    if (!CreateDirectoryW(wdir.c_str(), nullptr)) {
        const DWORD err = GetLastError();
        if (pathKind(wdir) == 1) {
            return {};
        }
        return pathError("mkdir", dir, windowsErrorText(err));
    }
    return {};
}

// FILE_APPEND_DATA: every write goes to the end of the file; nothing is translated.
kv::Result<std::intptr_t> openAppend(const std::string& path) {
    HANDLE h = CreateFileW(toWide(path).c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return pathError("open", path, windowsErrorText(GetLastError()));
    }
    return reinterpret_cast<std::intptr_t>(h);
}

void writeHandle(std::intptr_t handle, std::string_view bytes) {
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk =
            bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

void closeHandle(std::intptr_t handle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace kv::logging
