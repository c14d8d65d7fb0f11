/*
 * Holds the parts of a ping that need no process: which hosts are acceptable, which arguments each
 * dialect takes and how its output becomes a time. Each reader tries the summary's average first
 * and falls back to a reply line, so a run with an unreadable summary can still give a time.
 * pingResultFromRun takes the reader as a function pointer and turns its empty answer into an
 * error. The readers for both platforms are built together, and platformPingDialect names the pair
 * in use.
 */
#include "netdiag/ping_rules.h"

#include <charconv>
#include <cstddef>

#include "common/ip_address.h"
#include "common/text.h"
#include "netdiag/patterns.h"

namespace kv::netdiag {

namespace {

// Decimal digits that fit a signed 64-bit integer.
std::optional<long long> wholeNumber(std::string_view digits) {
    long long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Overflow shows in `ec`, and a stray character shows as `end` stopping early. from_chars
    // would also take a leading minus, but the callers pass runs of digits only.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal such as "0.045" or "12" at the front of `text`, truncated to its whole part.
// `length` receives the characters used.
std::optional<long long> truncatedDecimal(std::string_view text, std::size_t& length) {
    std::size_t intEnd = 0;
    while (intEnd < text.size() && isDigit(text[intEnd])) {
        ++intEnd;
    }
    if (intEnd == 0) {
        return std::nullopt;
    }
    length = intEnd;
    if (length < text.size() && text[length] == '.') {
        std::size_t frac = length + 1;
        while (frac < text.size() && isDigit(text[frac])) {
            ++frac;
        }
        // A dot needs a digit after it, so "12." is refused.
        if (frac == length + 1) {
            return std::nullopt;
        }
        length = frac;
    }
    // The fraction is dropped, not rounded: "45.9" gives 45. `length` is already set, so a number
    // that overflows returns nothing but leaves `length` above zero, which iputilsFirstReply
    // relies on.
    return wholeNumber(text.substr(0, intEnd));
}

// "rtt min/avg/max/mdev = 0.030/0.045/0.060/0.010 ms": the second value.
std::optional<long long> iputilsAverage(std::string_view output) {
    constexpr std::string_view kLabel = "rtt min/avg/max/mdev = ";
    for (std::size_t at = output.find(kLabel); at != std::string_view::npos;
         at = output.find(kLabel, at + 1)) {
        std::string_view rest = output.substr(at + kLabel.size());
        std::size_t used = 0;
        // The minimum is parsed only to find the slash after it. For "20.1/34.7/50.2/9.9 ms",
        // `used` is 4, the view moves on by 5, and the next number read is 34.
        if (!truncatedDecimal(rest, used) || used >= rest.size() || rest[used] != '/') {
            continue;
        }
        rest.remove_prefix(used + 1);
        if (auto avg = truncatedDecimal(rest, used); avg && rest.substr(used, 1) == "/") {
            return avg;
        }
    }
    return std::nullopt;
}

// "time=0.045 ms" of the first reply line.
std::optional<long long> iputilsFirstReply(std::string_view output) {
    constexpr std::string_view kLabel = "time=";
    for (std::size_t at = output.find(kLabel); at != std::string_view::npos;
         at = output.find(kLabel, at + 1)) {
        std::string_view rest = output.substr(at + kLabel.size());
        std::size_t used = 0;
        auto ms = truncatedDecimal(rest, used);
        // A reply is recognised by its text, before its value is looked at: "time=0.045 ms" gives
        // `used` 5 and the value 0, while "time=12ms", without the blank, is passed over.
        if (used > 0 && rest.substr(used).starts_with(" ms")) {
            if (ms) {
                return ms;
            }
            return std::nullopt;  // the first reply's number does not fit
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<long long> windowsPingMilliseconds(std::string_view output) {
    if (auto avg = winPingAvgRegex.find(output)) {
        // An average too large for long long does not end the search; the reply lines are tried
        // next.
        if (auto ms = wholeNumber(*avg)) {
            return ms;
        }
    }
    if (auto time = winPingTimeRegex.find(output)) {
        if (auto ms = wholeNumber(*time)) {
            return ms;
        }
    }
    return std::nullopt;
}

std::optional<long long> linuxPingMilliseconds(std::string_view output) {
    if (auto avg = iputilsAverage(output)) {
        return avg;
    }
    return iputilsFirstReply(output);
}

std::vector<std::string> windowsPingArguments(const std::string& host) {
    return {"-n", "3", "-w", "2000", host};
}

// iputils counts the wait in seconds and Windows in milliseconds, so "2" here equals "2000" there.
std::vector<std::string> linuxPingArguments(const std::string& host) {
    return {"-c", "3", "-W", "2", "--", host};
}

Status checkPingHost(std::string_view host) {
    auto refused = [&] {
        return Error("not a host name or IP address: " + quote(host), std::string(kNotAHostName));
    };
    if (host.empty()) {
        return refused();
    }
    // Comes before the label rules because the colons of an IPv6 literal would fail their
    // character check.
    if (IPAddress::parse(host)) {
        return {};
    }
    std::string_view name = host;
    // back() needs the earlier empty check. Without this step the final dot would leave an empty
    // last label; a lone "." becomes empty and is refused below.
    if (name.back() == '.') {
        name.remove_suffix(1);
    }
    if (name.empty() || name.size() > 253) {
        return refused();
    }
    std::size_t start = 0;
    // The bound includes name.size() so that a dot still at the end is seen as an empty label:
    // "a.." is cut to "a.", and the pass with `start` 2 refuses it.
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-') {
            return refused();
        }
        for (char c : label) {
            // Underscores and bytes outside ASCII are refused along with blanks.
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '-';
            if (!allowed) {
                return refused();
            }
        }
        start = end + 1;
    }
    return {};
}

PingResult pingResultFromRun(const PingTarget& target, const platform::ToolRun& run,
                             std::optional<long long> (*parse)(std::string_view)) {
    PingResult result;
    result.Target = target;
    // A failed run keeps its own error, even when its output contains a time.
    if (!run.ok()) {
        result.LastError = *run.failure;
        return result;
    }
    // Tests whether a time is present, not its value, so 0 ms is a success.
    if (auto ms = parse(run.output.out)) {
        result.Success = true;
        result.AvgRTT = std::chrono::milliseconds(*ms);
        return result;
    }
    result.LastError =
        Error("ping printed no response time for " + target.Host, std::string(kNoResponseTime));
    return result;
}

}  // namespace kv::netdiag
