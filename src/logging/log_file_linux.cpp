/*
 * Carries out the log file's platform calls on POSIX descriptors, passed around as intptr_t.
 * makeDirAll prepares the folders, openAppend then returns a descriptor that the caller must give
 * to closeHandle, and the size and write calls work on it in between. Folder, open and rename
 * failures come back with the operation, the path and the reason, while a failed write or size
 * query is silent.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "logging/log_file.h"
#include "logging/paths.h"

namespace kv::logging {

namespace {

// "<op> <path>: <reason>", the reason in lower case at its start ("not a directory").
kv::Error pathError(std::string_view op, const std::string& path, int err) {
    std::string reason = std::generic_category().message(err);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    }
    return kv::Error(std::string(op) + " " + path + ": " + reason);
}

// stat follows symbolic links, so a link to a folder counts as a folder. A stat failure of
// whatever kind is reported as not existing.
bool isDirectory(const std::string& path, bool* exists) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *exists = false;
        return false;
    }
    *exists = true;
    return S_ISDIR(st.st_mode);
}

}  // namespace

kv::Status makeDirAll(const std::string& dir) {
    bool exists = false;
    if (isDirectory(dir, &exists)) {
        return {};
    }
    if (exists) {
        return pathError("mkdir", dir, ENOTDIR);
    }
    const std::string parent = dirName(dir, kUnixPaths);
    // Ancestors are made first: for "/a/b/c" with only "/a" present, "/a/b" is created and then
    // "/a/b/c". The three tests end the recursion.
    if (parent != dir && parent != "." && parent != "/") {
        if (kv::Status st = makeDirAll(parent); !st.ok()) {
            return st;
        }
    }
    if (::mkdir(dir.c_str(), 0755) != 0) {
        // Saved before the next stat can overwrite errno. If another thread or process created the
        // folder in the meantime, that counts as success.
        const int err = errno;
        if (isDirectory(dir, &exists)) {
            return {};
        }
        return pathError("mkdir", dir, err);
    }
    return {};
}

// O_NOFOLLOW: a symbolic link as the last element fails (ELOOP) instead of being
// followed; O_NONBLOCK: a pipe without a reader fails instead of blocking, one with a
// reader is refused below like every other file that is not a regular one.
kv::Result<std::intptr_t> openAppend(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP) {
            return kv::Error("open " + path + ": is a symbolic link");
        }
        return pathError("open", path, err);
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the file examined is the very one that will be
    // written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kv::Error("open " + path + ": not a regular file");
    }
    // Non-blocking mode was needed only for the open; later writes use the ordinary blocking mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return static_cast<std::intptr_t>(fd);
}

std::uint64_t handleSize(std::intptr_t handle) {
    struct stat st {};
    // An unknown size counts as 0, which FileSink treats as an empty file, so it does not rotate
    // before the next line.
    if (::fstat(static_cast<int>(handle), &st) != 0 || st.st_size < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

kv::Status renameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return pathError("rename", from, errno);
    }
    return {};
}

void writeHandle(std::intptr_t handle, std::string_view bytes) {
    const int fd = static_cast<int>(handle);
    // write may take only a part: if 60 of 100 bytes are accepted, the next round sends the last
    // 40. An interrupted call is repeated; another error drops the rest.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void closeHandle(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

}  // namespace kv::logging
