/*
 * Splits a SELECT statement into its property list, class name and remaining text, and builds it
 * again with fewer properties. Parsing goes from left to right over the trimmed text and gives up
 * at the first part that does not fit, so its result is complete or absent. The text after the
 * class name is carried over unread, which leaves a WHERE clause as it was.
 */
#include "platform/wql_select.h"

#include <algorithm>

namespace kv::platform {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Where the keyword `word` starts as a word of its own at or after `from`.
std::size_t findKeyword(std::string_view text, std::string_view word, std::size_t from) {
    // Only the text is lowered, so `word` has to be given in lower case. A match needs a blank or
    // the text's edge on both sides: "FromDate" is not taken for "from".
    for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < word.size() && same; ++j) {
            same = lower(text[i + j]) == word[j];
        }
        const bool startsWord = i == 0 || blank(text[i - 1]);
        const bool endsWord = i + word.size() == text.size() || blank(text[i + word.size()]);
        if (same && startsWord && endsWord) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool validName(std::string_view name) {
    return !name.empty() && (name == "*" || std::all_of(name.begin(), name.end(), [](char c) {
                                 return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                        (c >= '0' && c <= '9') || c == '_';
                             }));
}

}  // namespace

std::optional<WqlSelect> parseWqlSelect(std::string_view wql) {
    const std::string_view text = trim(wql);
    if (findKeyword(text, "select", 0) != 0) {
        return std::nullopt;
    }
    const std::size_t from = findKeyword(text, "from", 6);
    if (from == std::string_view::npos) {
        return std::nullopt;
    }
    WqlSelect select;
    std::string_view list = text.substr(6, from - 6);
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos and substr takes the rest, the last name. In "a,,b"
        // the middle name is empty and the whole query is refused.
        const std::string_view name = trim(list.substr(0, comma));
        if (!validName(name)) {
            return std::nullopt;
        }
        select.properties.emplace_back(name);
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    std::string_view after = text.substr(from + 4);
    std::size_t start = 0;
    while (start < after.size() && blank(after[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < after.size() && !blank(after[end])) {
        ++end;
    }
    select.className = std::string(after.substr(start, end - start));
    if (!validName(select.className) || select.className == "*") {
        return std::nullopt;
    }
    select.rest = std::string(after.substr(end));
    return select;
}

std::optional<std::string> wqlSelecting(const WqlSelect& select,
                                        const std::vector<std::string>& keep) {
    std::string names;
    // Walking the query's own list keeps its order: a, b, c with c and a to keep gives "SELECT a,
    // c". Names are compared exactly, case included.
    for (const std::string& p : select.properties) {
        if (std::find(keep.begin(), keep.end(), p) != keep.end()) {
            names += (names.empty() ? "" : ", ") + p;
        }
    }
    if (names.empty()) {
        return std::nullopt;
    }
    // `rest` is empty or begins with its own blank, so no separator is added.
    return "SELECT " + names + " FROM " + select.className + select.rest;
}

}  // namespace kv::platform
