/*
 * Opens the path without blocking, checks the kind of the opened descriptor and wraps it in a
 * stdio stream. Checking the descriptor and not the path means the file tested is the file read,
 * even when the path is replaced in between.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "discovery/file_kind_linux.h"
#include "discovery/regular_file.h"

namespace kv::discovery {

const char* fileKindText(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a file";
}

kv::Result<std::FILE*> openRegularFile(const std::string& path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return kv::Error("open " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close may overwrite errno.
        const int cause = errno;
        ::close(fd);
        return kv::Error("open " + path + ": " + std::strerror(cause));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return kv::Error("open " + path + ": not a regular file (" + fileKindText(st.st_mode) +
                         ")");
    }
    // O_NONBLOCK was needed only for the open; the other status flags are kept.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int cause = errno;
        ::close(fd);
        return kv::Error("open " + path + ": " + std::strerror(cause));
    }
    // On success the stream owns the descriptor and fclose closes both; on failure it must still
    // be closed here.
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        const int cause = errno;
        ::close(fd);
        return kv::Error("open " + path + ": " + std::strerror(cause));
    }
    return f;
}

}  // namespace kv::discovery
