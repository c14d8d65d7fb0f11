#include "platform/windows_command_line.h"

namespace kv::platform {

namespace {

bool needsQuotes(std::string_view arg) {
    if (arg.empty()) {
        return true;
    }
    return arg.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

}  // namespace

std::string quoteWindowsArg(std::string_view arg) {
    if (!needsQuotes(arg)) {
        return std::string(arg);
    }
    std::string out;
    out.reserve(arg.size() + 2);
    out += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are escaped, then the quote itself.
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            // Backslashes not before a quote are taken literally.
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled so that it stays a quote.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string buildWindowsCommandLine(std::string_view program,
                                    const std::vector<std::string>& args) {
    std::string line;
    line += '"';
    line += program;
    line += '"';
    for (const std::string& arg : args) {
        line += ' ';
        line += quoteWindowsArg(arg);
    }
    return line;
}

}  // namespace kv::platform
