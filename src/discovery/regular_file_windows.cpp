#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "common/windows_text.h"
#include "discovery/regular_file.h"

namespace kv::discovery {

namespace {

kv::Error openError(const std::string& path, DWORD code) {
    return kv::Error("open " + path + ": " + kv::windowsErrorText(code));
}

}  // namespace

kv::Result<std::FILE*> openRegularFile(const std::string& path) {
    // Opening a pipe or a device hands back a handle at once; what it is shows before
    // anything is read from it. Folders open only with backup semantics, so a folder
    // fails here with the system's own message.
    HANDLE h = ::CreateFileW(kv::toWide(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return openError(path, ::GetLastError());
    }
    const DWORD type = ::GetFileType(h);
    if (type != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        const char* kind = type == FILE_TYPE_PIPE   ? "a pipe"
                           : type == FILE_TYPE_CHAR ? "a device"
                                                    : "not a file";
        return kv::Error("open " + path + ": not a regular file (" + kind + ")");
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        return kv::Error("open " + path + ": no descriptor for the file");
    }
    std::FILE* f = ::_fdopen(fd, "rb");
    if (f == nullptr) {
        ::_close(fd);
        return kv::Error("open " + path + ": no stream for the file");
    }
    return f;
}

}  // namespace kv::discovery
