/*
 * Sends bytes straight to the standard descriptors through writeHandle, without stdio buffering,
 * and reads the local time with the reentrant localtime_r.
 */
#include <unistd.h>

#include <ctime>

#include "logging/console.h"
#include "logging/log_file.h"

namespace kv::logging {

void writeStdout(std::string_view bytes) {
    writeHandle(STDOUT_FILENO, bytes);
}
void writeStderr(std::string_view bytes) {
    writeHandle(STDERR_FILENO, bytes);
}

LocalDateTime localDateTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

}  // namespace kv::logging
