#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "logging/console.h"

namespace kv::logging {

namespace {

void writeAllTo(int fd, std::string_view bytes) {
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

}  // namespace

void writeStdout(std::string_view bytes) {
    writeAllTo(STDOUT_FILENO, bytes);
}
void writeStderr(std::string_view bytes) {
    writeAllTo(STDERR_FILENO, bytes);
}

LocalDateTime localDateTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

}  // namespace kv::logging
