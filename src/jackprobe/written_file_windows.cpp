/*
 * Does the work through Win32 handles, stored as integers in handle_, where -1 means closed.
 * Opening for output is a single call that creates or opens; the handle obtained, not the path, is
 * then examined, and the file is emptied only after it proves regular.
 */
#include <windows.h>

#include <utility>

#include "common/windows_text.h"
#include "jackprobe/written_file.h"

namespace jackprobe {

namespace {

HANDLE asHandle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

std::intptr_t asInt(HANDLE h) {
    return reinterpret_cast<std::intptr_t>(h);
}

kv::Error refused(const std::string& path, const std::string& why) {
    return kv::Error("refusing to write " + path + ": " + why);
}

// What an open handle is, as the refusal names it; empty for a regular file.
std::string notRegular(HANDLE h) {
    // The handle type settles pipes and devices first; the attributes are asked for only on a disk
    // handle.
    const DWORD type = ::GetFileType(h);
    if (type == FILE_TYPE_PIPE) {
        return "not a regular file (a pipe)";
    }
    if (type != FILE_TYPE_DISK) {
        return "not a regular file (a device)";
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        return "not a regular file (unreadable attributes)";
    }
    // Tested before the folder bit, because a link to a folder carries both and is to be reported
    // as a link.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "it is a symbolic link";
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "not a regular file (a folder)";
    }
    return {};
}

}  // namespace

kv::Result<WrittenFile> WrittenFile::createNew(const std::string& path) {
    // CREATE_NEW fails for any existing name; FILE_FLAG_OPEN_REPARSE_POINT keeps a
    // link under the name from being followed (it counts as existing).
    HANDLE h =
        ::CreateFileW(kv::toWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Read before any other call can replace the thread's last error.
        const DWORD code = ::GetLastError();
        const bool exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        return kv::Error("create " + path + ": " + kv::windowsErrorText(code),
                         exists ? std::string(kFileExistsCode) : std::string());
    }
    WrittenFile file(asInt(h), path);
    // A reserved device name such as NUL is no entry in a folder, so a successful creation alone
    // does not prove a disk file. On refusal, file closes the handle.
    if (const std::string why = notRegular(h); !why.empty()) {
        return refused(path, why);
    }
    return file;
}

kv::Result<WrittenFile> WrittenFile::openForOutput(const std::string& path) {
    // OPEN_ALWAYS keeps existing content, where CREATE_ALWAYS would empty it before the check. The
    // reparse flag opens a link itself, which lets notRegular see it. Others may read the file
    // meanwhile, but not open it for writing.
    HANDLE h =
        ::CreateFileW(kv::toWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return kv::Error("open " + path + ": " + kv::windowsErrorText(::GetLastError()));
    }
    WrittenFile file(asInt(h), path);
    if (const std::string why = notRegular(h); !why.empty()) {
        return refused(path, why);
    }
    // An existing regular file is emptied only now.
    if (!::SetEndOfFile(h)) {
        return kv::Error("open " + path + ": " + kv::windowsErrorText(::GetLastError()));
    }
    return file;
}

kv::Status WrittenFile::write(std::string_view data) {
    while (!data.empty()) {
        // WriteFile counts in a 32-bit DWORD, so one call gets at most 0x40000000 bytes (1 GiB);
        // 2.5 GiB goes out as 1, 1 and 0.5 when each call takes its whole chunk.
        const DWORD chunk = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!::WriteFile(asHandle(handle_), data.data(), chunk, &written, nullptr)) {
            return kv::Error("write " + path_ + ": " + kv::windowsErrorText(::GetLastError()));
        }
        data.remove_prefix(written);
    }
    return {};
}

kv::Status WrittenFile::close() {
    // Compared with -1 exactly, since a handle is an opaque value whose sign says nothing.
    if (handle_ == -1) {
        return {};
    }
    // Marked closed before the outcome is known, so the destructor does not close the handle again
    // after a failure.
    if (!::CloseHandle(asHandle(std::exchange(handle_, -1)))) {
        return kv::Error("write " + path_ + ": " + kv::windowsErrorText(::GetLastError()));
    }
    return {};
}

}  // namespace jackprobe
