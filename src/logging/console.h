#pragma once
// The process's standard streams (raw bytes, no line-end translation) and local time.

#include <string_view>

namespace kv::logging {

void writeStdout(std::string_view bytes);
void writeStderr(std::string_view bytes);

struct LocalDateTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalDateTime localDateTimeNow();

}  // namespace kv::logging
