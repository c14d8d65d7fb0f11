/*
 * Carries out the log file's platform calls with the wide-character Win32 API. Paths arrive as
 * text and go through toWide for each system call, and a HANDLE travels as intptr_t. makeDirAll
 * prepares the folders, openAppend opens and checks the file, and its handle must end in
 * closeHandle. Writes and size queries report no error to the caller.
 */
#include <windows.h>

#include "common/windows_text.h"
#include "logging/log_file.h"
#include "logging/paths.h"

namespace kv::logging {

namespace {

// Takes the reason as text because some refusals, such as "not a directory", are decided here and
// have no system error code.
kv::Error pathError(std::string_view op, const std::string& path, std::string reason) {
    return kv::Error(std::string(op) + " " + path + ": " + reason);
}

// 0: missing, 1: a folder, 2: something else.
int pathKind(const std::wstring& path) {
    // A failed query counts as missing, so makeDirAll goes on to CreateDirectoryW and reports that
    // call's error.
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
    // A drive root or a bare network share is its own parent, which ends the recursion: "C:\"
    // gives "C:\" again.
    if (parent != dir && parent != ".") {
        if (kv::Status st = makeDirAll(parent); !st.ok()) {
            return st;
        }
    }
    if (!CreateDirectoryW(wdir.c_str(), nullptr)) {
        // Read before pathKind makes another system call that could replace it. A folder created
        // by someone else in the meantime counts as success.
        const DWORD err = GetLastError();
        if (pathKind(wdir) == 1) {
            return {};
        }
        return pathError("mkdir", dir, windowsErrorText(err));
    }
    return {};
}

// FILE_APPEND_DATA: every write goes to the end of the file; nothing is translated.
// FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or junction itself, which is then
// refused like a folder or a device: only a regular disk file is written.
kv::Result<std::intptr_t> openAppend(const std::string& path) {
    // OPEN_ALWAYS creates a missing file and keeps the content of an existing one. The share flags
    // let other programs read, write, rename or delete the log while it is open;
    // FILE_READ_ATTRIBUTES is there for the queries on the handle.
    HANDLE h =
        CreateFileW(toWide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return pathError("open", path, windowsErrorText(GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // The open handle is examined, not the path, so the object checked is the one written. Each
    // refusal closes the handle first, since the caller gets none to close.
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(h);
        return pathError("open", path, "is a symbolic link or reparse point");
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return pathError("open", path, "not a regular file");
    }
    return reinterpret_cast<std::intptr_t>(h);
}

std::uint64_t handleSize(std::intptr_t handle) {
    LARGE_INTEGER size{};
    // An unknown size counts as 0, so FileSink treats the file as empty.
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle), &size) || size.QuadPart < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

kv::Status renameReplacing(const std::string& from, const std::string& to) {
    // Without the flag an existing target makes the move fail, and rotation could not shift files
    // onto numbers already in use.
    if (!MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return pathError("rename", from, windowsErrorText(GetLastError()));
    }
    return {};
}

void writeHandle(std::intptr_t handle, std::string_view bytes) {
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so long input goes out in pieces of at most 1 GiB: 2.5
        // GiB needs at least three calls.
        const DWORD chunk =
            bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        // Success with zero bytes also ends the loop, which would otherwise repeat without
        // progress.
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
