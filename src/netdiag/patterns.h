#pragma once
// The text patterns the network parsers search for. Each is a small matcher with the
// meaning of the regular expression named in its comment (Go/RE2 meaning: \s is
// [\t\n\f\r ], \d and \b are ASCII). They walk the text once, without recursion, so a
// 64 KiB line or a long capture cannot exhaust the stack of a background task.

#include <optional>
#include <string_view>

namespace kv::netdiag {

struct TextPattern {
    // The regular expression this matcher stands for.
    std::string_view source;
    // The first (leftmost) match in `text`: group 1 when the pattern has a group,
    // else the whole match.
    std::optional<std::string_view> (*find)(std::string_view text);

    bool matches(std::string_view text) const { return find(text).has_value(); }
};

// \b(\d{1,3}\.){3}\d{1,3}\b — gives the whole dotted quad.
extern const TextPattern ipv4Regex;
// (?i)Address:\s*\\?\\([^\s\\]+)
extern const TextPattern dcAddressRegex;
// (?i)DC:\s*\\?\\([^\s\\]+)
extern const TextPattern dcNameRegex;
// (?i)DC Name:\s*([^\s]+)
extern const TextPattern dcFQDNRegex;
// Average =\s*(\d+)\s*ms
extern const TextPattern winPingAvgRegex;
// time[=<]\s*(\d+)\s*ms
extern const TextPattern winPingTimeRegex;
// "LinkSpeed"\s*:\s*"([^"]*)"
extern const TextPattern linkSpeedRegex;

}  // namespace kv::netdiag
