/*
 * Opens, writes and closes through Linux descriptors. Opening for output first tries to create the
 * name, and only when it is taken opens what is there, examines the open descriptor and empties it
 * last, so a refused target keeps its content.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "discovery/file_kind_linux.h"
#include "jackprobe/written_file.h"

namespace jackprobe {

namespace {

constexpr mode_t kFileMode = 0644;

std::string causeText(int code) {
    return std::strerror(code);
}

kv::Error refused(const std::string& path, const std::string& why) {
    return kv::Error("refusing to write " + path + ": " + why);
}

}  // namespace

kv::Result<WrittenFile> WrittenFile::createNew(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        // Saved at once, because building the message can change errno.
        const int cause = errno;
        return kv::Error("create " + path + ": " + causeText(cause),
                         cause == EEXIST ? std::string(kFileExistsCode) : std::string());
    }
    // The bits exactly, whatever the mask of the process.
    (void)::fchmod(fd, kFileMode);
    return WrittenFile(fd, path);
}

kv::Result<WrittenFile> WrittenFile::openForOutput(const std::string& path) {
    auto created = createNew(path);
    // A new file, or any failure other than a taken name, is already the final answer.
    if (created.ok() || !created.error().has(kFileExistsCode)) {
        return created;
    }
    // There is something under the name. Opening it neither follows a link nor waits
    // for a FIFO's reader; what it is decides before anything is changed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int cause = errno;
        if (cause == ELOOP) {
            return refused(path, "it is a symbolic link");
        }
        // With O_NONBLOCK, opening a FIFO for writing fails this way while nobody reads it; a FIFO
        // with a reader opens and is refused by the fstat check below.
        if (cause == ENXIO) {
            return refused(path, "not a regular file (a FIFO)");
        }
        if (cause == EISDIR) {
            return refused(path, "not a regular file (a folder)");
        }
        return kv::Error("open " + path + ": " + causeText(cause));
    }
    // Owns the descriptor from here on, so the error returns below close it.
    WrittenFile file(fd, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return kv::Error("open " + path + ": " + causeText(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return refused(path, std::string("not a regular file (") +
                                 kv::discovery::fileKindText(st.st_mode) + ")");
    }
    // O_NONBLOCK was wanted for the open alone. Truncation stands last in the chain, so a failure
    // to change the flags leaves the content untouched.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        return kv::Error("open " + path + ": " + causeText(errno));
    }
    return file;
}

kv::Status WrittenFile::write(std::string_view data) {
    const int fd = static_cast<int>(handle_);
    while (!data.empty()) {
        // The system may take fewer bytes than offered: if 4 of 10 go out, the next round offers
        // the other 6.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return kv::Error("write " + path_ + ": " + causeText(errno));
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

kv::Status WrittenFile::close() {
    if (handle_ < 0) {
        return {};
    }
    // The field is cleared before closing, so a failed close is never repeated on a number that
    // another open may have been given. Linux releases the descriptor even on EINTR, which
    // therefore counts as closed.
    const int fd = static_cast<int>(std::exchange(handle_, -1));
    if (::close(fd) != 0 && errno != EINTR) {
        return kv::Error("write " + path_ + ": " + causeText(errno));
    }
    return {};
}

}  // namespace jackprobe
