/*
 * Reads texts such as "1m5s" into a signed 64-bit count of nanoseconds, writes such counts back as
 * text, and rounds them. Parsing sums number-and-unit terms in unsigned arithmetic and tests each
 * step against kMaxNanos before taking it, so an oversized text ends in an error and not in a
 * wrapped value. Formatting and rounding also take negative counts, but parsing accepts no sign,
 * so the text of a negative duration cannot be read back.
 */
#include "jackprobe/duration.h"

#include <cstdint>
#include <limits>

#include "common/text.h"

namespace jackprobe {
namespace {

constexpr std::uint64_t kNanosecond = 1;
constexpr std::uint64_t kMicrosecond = 1000 * kNanosecond;
constexpr std::uint64_t kMillisecond = 1000 * kMicrosecond;
constexpr std::uint64_t kSecond = 1000 * kMillisecond;
constexpr std::uint64_t kMinute = 60 * kSecond;
constexpr std::uint64_t kHour = 60 * kMinute;
// The largest count a Duration holds. Keeping every sum at or below it makes the final cast to a
// signed value lossless.
constexpr std::uint64_t kMaxNanos =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

struct Unit {
    std::string_view name;
    std::uint64_t nanos;
};

// Longer names first where one is a prefix of another ("ms" before "m").
constexpr Unit kUnits[] = {
    {"ns", kNanosecond}, {"us", kMicrosecond}, {"ms", kMillisecond},
    {"h", kHour},        {"m", kMinute},       {"s", kSecond},
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

kv::Error invalid(std::string_view text) {
    return kv::Error("invalid duration " + kv::quote(text));
}

}  // namespace

kv::Result<Duration> parseDuration(std::string_view text) {
    // A bare "0" is the one number accepted without a unit; "00" or "5" fails further down for
    // lack of one.
    if (text == "0") {
        return Duration::zero();
    }
    if (text.empty()) {
        return invalid(text);
    }
    std::string_view rest = text;
    std::uint64_t total = 0;
    // Each pass takes one number and its unit off the front. Terms may come in any order and may
    // repeat: "1m5s" adds 60 s and 5 s.
    while (!rest.empty()) {
        // The whole part.
        std::uint64_t whole = 0;
        std::size_t i = 0;
        bool overflow = false;
        while (i < rest.size() && isDigit(rest[i])) {
            const auto digit = static_cast<std::uint64_t>(rest[i] - '0');
            // True exactly when whole * 10 + digit would pass kMaxNanos. The scan still runs to
            // the last digit, and the flag rejects the text afterwards.
            if (whole > (kMaxNanos - digit) / 10) {
                overflow = true;
            } else {
                whole = whole * 10 + digit;
            }
            ++i;
        }
        const bool haveWhole = i > 0;
        // The fraction: digits beyond what fits are dropped.
        std::uint64_t fraction = 0;
        std::uint64_t scale = 1;
        bool haveFraction = false;
        if (i < rest.size() && rest[i] == '.') {
            ++i;
            const std::size_t start = i;
            while (i < rest.size() && isDigit(rest[i])) {
                // Dropped digits leave both fraction and scale alone, so their ratio stays right
                // while i still moves past them.
                if (scale <= kMaxNanos / 10 && fraction <= (kMaxNanos - 9) / 10) {
                    fraction = fraction * 10 + static_cast<std::uint64_t>(rest[i] - '0');
                    scale *= 10;
                }
                ++i;
            }
            haveFraction = i > start;
        }
        // One side of the point is enough: ".5s" and "5.s" pass, while "." alone, a sign or a unit
        // without a number fails.
        if (!haveWhole && !haveFraction) {
            return invalid(text);
        }
        if (overflow) {
            return invalid(text);
        }
        rest.remove_prefix(i);
        // The unit: the letters up to the next digit or point.
        std::size_t unitLength = 0;
        // Anything else counts as part of the unit, spaces included, so "1m 5s" fails on the
        // unknown unit "m ".
        while (unitLength < rest.size() && rest[unitLength] != '.' && !isDigit(rest[unitLength])) {
            ++unitLength;
        }
        if (unitLength == 0) {
            return kv::Error("missing unit in duration " + kv::quote(text));
        }
        const std::string_view unitName = rest.substr(0, unitLength);
        std::uint64_t unit = 0;
        for (const Unit& u : kUnits) {
            if (u.name == unitName) {
                unit = u.nanos;
            }
        }
        if (unit == 0) {
            return kv::Error("unknown unit " + kv::quote(unitName) + " in duration " +
                             kv::quote(text));
        }
        rest.remove_prefix(unitLength);
        // Dividing avoids the overflow that multiplying could cause: 2562047h passes and 2562048h
        // is refused. The unit is not zero here.
        if (whole > kMaxNanos / unit) {
            return invalid(text);
        }
        std::uint64_t value = whole * unit;
        // For "1.5h", fraction is 5 and scale 10, which adds half of kHour. The cast cuts off what
        // is below a nanosecond, so "0.5ns" gives 0.
        if (fraction > 0) {
            // fraction/scale of a unit; long double keeps the digits of every unit.
            const auto part = static_cast<std::uint64_t>(static_cast<long double>(fraction) *
                                                         static_cast<long double>(unit) /
                                                         static_cast<long double>(scale));
            if (value > kMaxNanos - part) {
                return invalid(text);
            }
            value += part;
        }
        if (total > kMaxNanos - value) {
            return invalid(text);
        }
        total += value;
    }
    return Duration(static_cast<std::int64_t>(total));
}

namespace {

// "1.5" style: `value` / `unit` with the fraction's trailing zeros dropped.
std::string withFraction(std::uint64_t value, std::uint64_t unit) {
    std::string text = std::to_string(value / unit);
    std::uint64_t rest = value % unit;
    if (rest == 0) {
        return text;
    }
    std::string digits;
    for (std::uint64_t place = unit / 10; place > 0; place /= 10) {
        digits += static_cast<char>('0' + rest / place);
        rest %= place;
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    return text + "." + digits;
}

}  // namespace

std::string formatDuration(Duration d) {
    const std::int64_t count = d.count();
    if (count == 0) {
        return "0s";
    }
    // The magnitude as unsigned, which also holds the most negative value.
    std::uint64_t n =
        count < 0 ? ~static_cast<std::uint64_t>(count) + 1 : static_cast<std::uint64_t>(count);
    std::string sign = count < 0 ? "-" : "";
    if (n < kMicrosecond) {
        return sign + std::to_string(n) + "ns";
    }
    if (n < kMillisecond) {
        return sign + withFraction(n, kMicrosecond) + "us";
    }
    if (n < kSecond) {
        return sign + withFraction(n, kMillisecond) + "ms";
    }
    std::string text = sign;
    // Once hours are written, minutes follow even when zero: one hour gives "1h0m0s" and 90
    // seconds "1m30s".
    if (n >= kHour) {
        text += std::to_string(n / kHour) + "h";
        n %= kHour;
        text += std::to_string(n / kMinute) + "m";
        n %= kMinute;
    } else if (n >= kMinute) {
        text += std::to_string(n / kMinute) + "m";
        n %= kMinute;
    }
    return text + withFraction(n, kSecond) + "s";
}

Duration roundDuration(Duration d, Duration unit) {
    const std::int64_t m = unit.count();
    if (m <= 0) {
        return d;
    }
    const std::int64_t count = d.count();
    std::int64_t r = count % m;
    if (count < 0) {
        // The remainder has the sign of count, so it is flipped to compare as a distance from the
        // multiple nearer zero.
        r = -r;
        if (r + r < m) {
            return Duration(count + r);
        }
        // Away from zero, saturating instead of overflowing.
        const std::int64_t towardZero = count + r;
        if (towardZero < std::numeric_limits<std::int64_t>::min() + m) {
            return Duration(std::numeric_limits<std::int64_t>::min());
        }
        return Duration(towardZero - m);
    }
    if (r + r < m) {
        return Duration(count - r);
    }
    const std::int64_t towardZero = count - r;
    // Tests before adding, as the next multiple up may not fit.
    if (towardZero > std::numeric_limits<std::int64_t>::max() - m) {
        return Duration(std::numeric_limits<std::int64_t>::max());
    }
    return Duration(towardZero + m);
}

}  // namespace jackprobe
