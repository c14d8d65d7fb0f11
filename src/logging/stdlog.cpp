/*
 * Writes notes to standard error under a local date and time. Formatting takes the time as a
 * parameter, and standardLog supplies the current one.
 */
#include "logging/stdlog.h"

#include "common/text.h"

namespace kv::logging {

std::string standardLogLine(std::string_view msg, const LocalDateTime& t) {
    std::string line;
    // 20 is the prefix length with a four-digit year, 1 the line feed.
    line.reserve(20 + msg.size() + 1);
    kv::appendZeroPadded(line, t.year, 4);
    line += '/';
    kv::appendZeroPadded(line, t.month, 2);
    line += '/';
    kv::appendZeroPadded(line, t.day, 2);
    line += ' ';
    kv::appendZeroPadded(line, t.hour, 2);
    line += ':';
    kv::appendZeroPadded(line, t.minute, 2);
    line += ':';
    kv::appendZeroPadded(line, t.second, 2);
    line += ' ';
    line += msg;
    // The empty test comes first because back() on an empty view is undefined.
    if (msg.empty() || msg.back() != '\n') {
        line += '\n';
    }
    return line;
}

void standardLog(std::string_view msg) {
    writeStderr(standardLogLine(msg, localDateTimeNow()));
}

}  // namespace kv::logging
