/*
 * Searches the text of a component list for the line that names an adapter and returns the number
 * that goes with it. The scan runs once from top to bottom and remembers the latest number seen,
 * so a name found on a line without a number of its own takes the one above it. Comparisons use
 * lower-cased copies, while the numbers are cut from the original text.
 */
#include "jackprobe/pktmon_list.h"

#include "common/text.h"

namespace jackprobe {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view digitRun(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) {
        ++n;
    }
    return s.substr(0, n);
}

std::string_view skipChars(std::string_view s, std::string_view chars) {
    const auto start = s.find_first_not_of(chars);
    return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool lineNamesAdapter(std::string_view line, std::string_view ifName) {
    // An empty name would be found at every position.
    if (ifName.empty()) {
        return false;
    }
    const std::string lower = kv::asciiLower(line);
    const std::string name = kv::asciiLower(ifName);
    // A rejected hit does not end the search: in "Intel(R) Ethernet Connection (Ethernet)" the
    // first hit fails and the second counts.
    for (auto at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool atStart = at == 0;
        const bool atEnd = end == lower.size();
        // "(Ethernet)": the connection name in parentheses after the description.
        if (!atStart && !atEnd && lower[at - 1] == '(' && lower[end] == ')') {
            return true;
        }
        // The last field of the line: the line itself, or after a blank, tab or colon.
        if (atEnd && (atStart || isBlank(lower[at - 1]) || lower[at - 1] == ':')) {
            return true;
        }
    }
    return false;
}

kv::Result<std::string> componentIDFromPktmonList(std::string_view listOutput,
                                                  std::string_view ifName) {
    std::string current;
    for (std::string_view raw : kv::splitAll(listOutput, "\n")) {
        const std::string_view line = kv::trimSpace(raw);
        const std::string lower = kv::asciiLower(line);
        if (lineNamesAdapter(line, ifName)) {
            const std::string_view rest = skipChars(line, " \t");
            if (!rest.empty() && isDigit(rest.front())) {
                return std::string(digitRun(rest));
            }
            // With no number seen yet, the scan goes on to later lines.
            if (!current.empty()) {
                return current;
            }
        }
        if (lower.starts_with("component ")) {
            // 9 is the length of "component"; from "Component : 12" the rest after skipping is
            // "12".
            const std::string_view rest = skipChars(kv::trimSpace(line.substr(9)), " :\t");
            if (!rest.empty() && isDigit(rest.front())) {
                current = std::string(digitRun(rest));
            }
            continue;
        }
        if (!line.empty() && isDigit(line.front())) {
            const auto end = line.find_first_of(" \t");
            current = std::string(line.substr(0, end));
        }
    }
    return kv::Error("component ID not found for interface " + std::string(ifName));
}

}  // namespace jackprobe
