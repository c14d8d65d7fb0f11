#include "logging/stdlog.h"

namespace kv::logging {

namespace {

void appendDigits(std::string& out, int v, int width) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (v < 0) {
        out += '-';
    }
    for (int i = static_cast<int>(digits.size()); i < width; ++i) {
        out += '0';
    }
    out += digits;
}

}  // namespace

std::string standardLogLine(std::string_view msg, const LocalDateTime& t) {
    std::string line;
    line.reserve(20 + msg.size() + 1);
    appendDigits(line, t.year, 4);
    line += '/';
    appendDigits(line, t.month, 2);
    line += '/';
    appendDigits(line, t.day, 2);
    line += ' ';
    appendDigits(line, t.hour, 2);
    line += ':';
    appendDigits(line, t.minute, 2);
    line += ':';
    appendDigits(line, t.second, 2);
    line += ' ';
    line += msg;
    if (msg.empty() || msg.back() != '\n') {
        line += '\n';
    }
    return line;
}

void standardLog(std::string_view msg) {
    writeStderr(standardLogLine(msg, localDateTimeNow()));
}

}  // namespace kv::logging
