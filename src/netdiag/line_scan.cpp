/*
 * Cuts text into lines and hands them to a visitor as views into the caller's buffer, so a visitor
 * that keeps a line beyond the buffer's life must copy it.
 */
#include "netdiag/line_scan.h"

namespace kv::netdiag {

Status scanLines(std::string_view text, const std::function<bool(std::string_view)>& visit) {
    std::size_t pos = 0;
    // A final line feed adds no empty line: "a\n" gives one visit, "a\n\nb" gives three.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t contentEnd = end == std::string_view::npos ? text.size() : end;
        // Measured before the CR is removed, so the CR counts towards the limit.
        if (contentEnd - pos >= kMaxLineLength) {
            return Error("output line longer than 64 KiB", std::string(kLineTooLong));
        }
        std::string_view line = text.substr(pos, contentEnd - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!visit(line)) {
            return {};
        }
        if (end == std::string_view::npos) {
            break;
        }
        pos = end + 1;
    }
    return {};
}

}  // namespace kv::netdiag
