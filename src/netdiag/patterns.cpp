/*
 * Hand-written scanners that do the work of the regular expressions stored beside them in the
 * constants at the end. The label-based ones find a fixed text with findText and then read the
 * variable part right after it; when that part does not fit, the search moves on to the next
 * occurrence of the label. Results are views into the caller's text, so that text must outlive
 * them. Nothing is kept between calls.
 */
#include "netdiag/patterns.h"

#include <cstddef>

namespace kv::netdiag {

namespace {

using Match = std::optional<std::string_view>;
constexpr auto npos = std::string_view::npos;

// Vertical tab is left out on purpose of the pattern: std::isspace would accept it, \s here does
// not.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isWord(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of `needle` at or after `from`, comparing ASCII letters without case when
// `foldCase` is set.
std::size_t findText(std::string_view text, std::string_view needle, std::size_t from,
                     bool foldCase) {
    if (needle.size() > text.size()) {
        return npos;
    }
    // The bound is a sum because text.size() - needle.size() would wrap for a short text. A `from`
    // beyond the last possible start ends the loop at once and gives npos.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() &&
               (foldCase ? lower(text[i + k]) == lower(needle[k]) : text[i + k] == needle[k])) {
            ++k;
        }
        if (k == needle.size()) {
            return i;
        }
    }
    return npos;
}

// Line breaks count as space, so a value may stand on the line after its label. The result is at
// most text.size(), which callers must compare before indexing.
std::size_t skipSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isSpace(text[pos])) {
        ++pos;
    }
    return pos;
}

// Tries the pattern after every occurrence of `label` in turn; `tail` gets the position
// just after the label and returns the group or nothing.
template <class Tail>
Match afterEachLabel(std::string_view text, std::string_view label, bool foldCase, Tail tail) {
    // The next search starts one character after the failed label, not after its tail, so in "DC:
    // DC: \\srv1" the second label still gets its turn and gives srv1.
    for (std::size_t at = findText(text, label, 0, foldCase); at != npos;
         at = findText(text, label, at + 1, foldCase)) {
        if (Match m = tail(at + label.size())) {
            return m;
        }
    }
    return std::nullopt;
}

Match findIPv4(std::string_view text) {
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!isDigit(text[start]) || (start > 0 && isWord(text[start - 1]))) {
            continue;
        }
        std::size_t pos = start;
        bool ok = true;
        for (int part = 0; part < 4 && ok; ++part) {
            if (part > 0) {
                if (pos >= text.size() || text[pos] != '.') {
                    ok = false;
                    break;
                }
                ++pos;
            }
            std::size_t run = pos;
            while (run < text.size() && isDigit(text[run])) {
                ++run;
            }
            // A shorter run cannot be followed by "." or by a word boundary, so the
            // whole run is the only candidate.
            if (run == pos || run - pos > 3) {
                ok = false;
            }
            pos = run;
        }
        if (ok && (pos == text.size() || !isWord(text[pos]))) {
            return text.substr(start, pos - start);
        }
    }
    return std::nullopt;
}

// \s*\\?\\([^\s\\]+) starting at pos.
Match uncPathName(std::string_view text, std::size_t pos) {
    pos = skipSpace(text, pos);
    std::size_t slashes = 0;
    // Counting stops at three, which is enough to know that the run is too long.
    while (pos + slashes < text.size() && text[pos + slashes] == '\\' && slashes < 3) {
        ++slashes;
    }
    // One or two backslashes may lead the name. A third would stand where the name has to start,
    // and a name cannot contain one.
    if (slashes == 0 || slashes > 2) {
        return std::nullopt;
    }
    pos += slashes;
    std::size_t end = pos;
    // A backslash ends the name as well as a blank does: "\\dc01\share" gives "dc01".
    while (end < text.size() && !isSpace(text[end]) && text[end] != '\\') {
        ++end;
    }
    if (end == pos) {
        return std::nullopt;
    }
    return text.substr(pos, end - pos);
}

Match findDCAddress(std::string_view text) {
    return afterEachLabel(text, "Address:", true,
                          [&](std::size_t pos) { return uncPathName(text, pos); });
}

Match findDCName(std::string_view text) {
    return afterEachLabel(text, "DC:", true,
                          [&](std::size_t pos) { return uncPathName(text, pos); });
}

// Unlike uncPathName, this takes everything up to the next blank, so leading backslashes would
// stay in the result.
Match findDCFQDN(std::string_view text) {
    return afterEachLabel(text, "DC Name:", true, [&](std::size_t pos) -> Match {
        pos = skipSpace(text, pos);
        std::size_t end = pos;
        while (end < text.size() && !isSpace(text[end])) {
            ++end;
        }
        if (end == pos) {
            return std::nullopt;
        }
        return text.substr(pos, end - pos);
    });
}

// \s*(\d+)\s*ms starting at pos.
Match millisecondsAt(std::string_view text, std::size_t pos) {
    pos = skipSpace(text, pos);
    std::size_t end = pos;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    if (end == pos) {
        return std::nullopt;
    }
    std::size_t unit = skipSpace(text, end);
    // `unit` never exceeds text.size(), so substr cannot throw; at the very end it gives an empty
    // view and the match fails. Both "12ms" and "12 ms" give "12".
    if (text.substr(unit, 2) != "ms") {
        return std::nullopt;
    }
    return text.substr(pos, end - pos);
}

Match findWinPingAvg(std::string_view text) {
    return afterEachLabel(text, "Average =", false,
                          [&](std::size_t pos) { return millisecondsAt(text, pos); });
}

Match findWinPingTime(std::string_view text) {
    for (std::size_t at = findText(text, "time", 0, false); at != npos;
         at = findText(text, "time", at + 1, false)) {
        std::size_t pos = at + 4;
        // A longer word such as "times" stops here and the search goes on. "time<1ms" gives "1",
        // just as "time=1ms" does.
        if (pos < text.size() && (text[pos] == '=' || text[pos] == '<')) {
            if (Match m = millisecondsAt(text, pos + 1)) {
                return m;
            }
        }
    }
    return std::nullopt;
}

Match findLinkSpeed(std::string_view text) {
    return afterEachLabel(text, "\"LinkSpeed\"", false, [&](std::size_t pos) -> Match {
        pos = skipSpace(text, pos);
        if (pos >= text.size() || text[pos] != ':') {
            return std::nullopt;
        }
        pos = skipSpace(text, pos + 1);
        if (pos >= text.size() || text[pos] != '"') {
            return std::nullopt;
        }
        ++pos;
        // The value runs to the next quote, with no handling of escapes. An empty value gives an
        // empty view, which still counts as a match, unlike nullopt for an unclosed quote.
        std::size_t end = text.find('"', pos);
        if (end == npos) {
            return std::nullopt;
        }
        return text.substr(pos, end - pos);
    });
}

}  // namespace

// Matching uses only the function; the expression beside it is descriptive text, so a change to
// one needs the same change in the other.
const TextPattern ipv4Regex{R"re(\b(\d{1,3}\.){3}\d{1,3}\b)re", &findIPv4};
const TextPattern dcAddressRegex{R"re((?i)Address:\s*\\?\\([^\s\\]+))re", &findDCAddress};
const TextPattern dcNameRegex{R"re((?i)DC:\s*\\?\\([^\s\\]+))re", &findDCName};
const TextPattern dcFQDNRegex{R"re((?i)DC Name:\s*([^\s]+))re", &findDCFQDN};
const TextPattern winPingAvgRegex{R"re(Average =\s*(\d+)\s*ms)re", &findWinPingAvg};
const TextPattern winPingTimeRegex{R"re(time[=<]\s*(\d+)\s*ms)re", &findWinPingTime};
const TextPattern linkSpeedRegex{R"re("LinkSpeed"\s*:\s*"([^"]*)")re", &findLinkSpeed};

}  // namespace kv::netdiag
