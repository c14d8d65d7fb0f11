/*
 * Reads the system clock and writes a time point as UTC text, split into calendar day and time
 * since midnight.
 */
#include "logging/timestamp.h"

#include "common/text.h"

namespace kv::logging {

TimePoint systemNow() {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

std::string formatTimestamp(TimePoint t) {
    using namespace std::chrono;
    // floor rounds towards the past, so the rest is never negative: one nanosecond before 1970 is
    // 1969-12-31 and 23:59:59.999999999.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const auto sinceMidnight = t - day;
    const hh_mm_ss<nanoseconds> hms{sinceMidnight};

    std::string out;
    out.reserve(32);
    kv::appendZeroPadded(out, static_cast<int>(ymd.year()), 4);
    out += '-';
    kv::appendZeroPadded(out, static_cast<unsigned>(ymd.month()), 2);
    out += '-';
    kv::appendZeroPadded(out, static_cast<unsigned>(ymd.day()), 2);
    out += 'T';
    kv::appendZeroPadded(out, hms.hours().count(), 2);
    out += ':';
    kv::appendZeroPadded(out, hms.minutes().count(), 2);
    out += ':';
    kv::appendZeroPadded(out, hms.seconds().count(), 2);
    long long frac = hms.subseconds().count();
    if (frac != 0) {
        std::string digits;
        // Padding to nine digits keeps the leading zeros: 12300000 ns becomes 012300000, and the
        // loop then cuts it to 0123.
        kv::appendZeroPadded(digits, frac, 9);
        while (!digits.empty() && digits.back() == '0') {
            digits.pop_back();
        }
        out += '.';
        out += digits;
    }
    out += 'Z';
    return out;
}

}  // namespace kv::logging
