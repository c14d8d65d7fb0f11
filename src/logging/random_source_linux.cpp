/*
 * Fills a buffer with random bytes from getrandom or, where that call is not available, from
 * /dev/urandom. Both loops count the bytes done, so a short or interrupted call resumes where it
 * stopped. After a false result the buffer may be partly written.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "logging/random_source.h"

namespace kv::logging {

namespace {

bool fillFromDevice(std::span<std::uint8_t> out) {
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means end of file; taken as progress, it would keep the loop running forever.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool fillRandom(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The device read starts again from the first byte of out.
            if (errno == ENOSYS) {
                return fillFromDevice(out);
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace kv::logging
