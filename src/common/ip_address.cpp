/*
 * Parses, compares and prints addresses held as sixteen bytes plus a flag that tells "no address"
 * from the all-zero address. Text goes through parseDotted() or parseV6(), and the bytes they
 * yield go through fromBytes(), which puts the mapped prefix before four-byte input. From then on
 * is4() recognises IPv4 by that prefix alone, and the printing, octet and network methods choose
 * their form by asking it.
 */
#include "common/ip_address.h"

#include <cstddef>
#include <vector>

#include "common/text.h"

namespace kv {

namespace {

// Ten zero bytes and two 0xFF bytes; the IPv4 address fills the remaining four, from index 12.
constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Dotted quad: four decimal parts 0..255 without leading zeros.
std::optional<std::array<std::uint8_t, 4>> parseDotted(std::string_view s) {
    std::array<std::uint8_t, 4> out{};
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= s.size() || s[pos] != '.') {
                return std::nullopt;
            }
            ++pos;
        }
        std::size_t start = pos;
        int value = 0;
        // At most three digits are taken, so value stays below 1000. A fourth digit is left for
        // the next check to refuse: "1921.1.1.1" stops after 192 and finds '1' where '.' must be.
        while (pos < s.size() && isDigit(s[pos]) && pos - start < 3) {
            value = value * 10 + (s[pos] - '0');
            ++pos;
        }
        std::size_t len = pos - start;
        // A lone "0" passes, but "01" and an empty part do not.
        if (len == 0 || value > 255 || (len > 1 && s[start] == '0')) {
            return std::nullopt;
        }
        out[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
    }
    // Refuses anything after the fourth part, such as "1.2.3.4.5".
    if (pos != s.size()) {
        return std::nullopt;
    }
    return out;
}

// Writes the groups from left to right without a break, noting the byte index at which "::" stood,
// and at the end moves the bytes written after that index to the back of the array. `filled`
// counts the bytes on both sides of the gap.
std::optional<std::array<std::uint8_t, 16>> parseV6(std::string_view s) {
    std::array<std::uint8_t, 16> out{};
    std::size_t filled = 0;  // bytes written before "::"
    int gapAt = -1;          // byte index of "::", -1 when none
    std::size_t pos = 0;
    if (s.size() >= 2 && s[0] == ':' && s[1] == ':') {
        gapAt = 0;
        pos = 2;
    }
    while (pos < s.size()) {
        if (filled >= 16) {
            return std::nullopt;
        }
        // An IPv4 tail takes the last four bytes.
        std::size_t groupEnd = s.find(':', pos);
        std::string_view group = s.substr(
            pos, groupEnd == std::string_view::npos ? std::string_view::npos : groupEnd - pos);
        // Dotted text counts only as the last group. With a ':' after it, it goes on to the
        // hexadecimal checks, which refuse the dots.
        if (groupEnd == std::string_view::npos && group.find('.') != std::string_view::npos) {
            if (filled + 4 > 16) {
                return std::nullopt;
            }
            auto v4 = parseDotted(group);
            if (!v4) {
                return std::nullopt;
            }
            for (std::uint8_t b : *v4) {
                out[filled++] = b;
            }
            pos = s.size();
            break;
        }
        // An empty group here comes from a single leading ':' or from a third colon, as in
        // "1:::2".
        if (group.empty() || group.size() > 4) {
            return std::nullopt;
        }
        int value = 0;
        for (char c : group) {
            int h = hexDigitValue(c);
            if (h < 0) {
                return std::nullopt;
            }
            value = value * 16 + h;
        }
        out[filled++] = static_cast<std::uint8_t>(value >> 8);
        out[filled++] = static_cast<std::uint8_t>(value & 0xFF);
        pos += group.size();
        if (pos == s.size()) {
            break;
        }
        // pos is at ':'.
        ++pos;
        // A second "::" is refused, since the split of the zeros between two gaps would be
        // ambiguous.
        if (pos < s.size() && s[pos] == ':') {
            if (gapAt >= 0) {
                return std::nullopt;
            }
            gapAt = static_cast<int>(filled);
            ++pos;
        } else if (pos == s.size()) {
            return std::nullopt;  // trailing single ':'
        }
    }
    if (gapAt < 0) {
        if (filled != 16) {
            return std::nullopt;
        }
        return out;
    }
    if (filled >= 16) {
        return std::nullopt;  // "::" must stand for at least one group
    }
    std::size_t shift = 16 - filled;
    // For "fe80::1", filled is 4, gapAt 2 and shift 12: byte 3 moves to 15 and byte 2 to 14. Going
    // from the last byte down keeps a move from overwriting a byte still to be moved when the
    // ranges overlap. For "::" the loop does nothing and all bytes stay zero.
    for (std::size_t i = filled; i-- > static_cast<std::size_t>(gapAt);) {
        out[i + shift] = out[i];
        out[i] = 0;
    }
    return out;
}

char hexDigit(int v) {
    return static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
}

}  // namespace

IPAddress IPAddress::v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const std::uint8_t raw[4] = {a, b, c, d};
    return fromBytes(raw);
}

IPAddress IPAddress::fromBytes(std::span<const std::uint8_t> bytes) {
    IPAddress ip;
    if (bytes.size() == 4) {
        for (std::size_t i = 0; i < kMappedPrefix.size(); ++i) {
            ip.bytes_[i] = kMappedPrefix[i];
        }
        for (std::size_t i = 0; i < 4; ++i) {
            ip.bytes_[12 + i] = bytes[i];
        }
        ip.set_ = true;
    } else if (bytes.size() == 16) {
        for (std::size_t i = 0; i < 16; ++i) {
            ip.bytes_[i] = bytes[i];
        }
        ip.set_ = true;
    }
    return ip;
}

std::optional<IPAddress> IPAddress::parse(std::string_view text) {
    if (text.find(':') == std::string_view::npos) {
        auto v4 = parseDotted(text);
        if (!v4) {
            return std::nullopt;
        }
        return fromBytes(*v4);
    }
    auto v6 = parseV6(text);
    if (!v6) {
        return std::nullopt;
    }
    return fromBytes(*v6);
}

bool IPAddress::is4() const {
    if (!set_) {
        return false;
    }
    for (std::size_t i = 0; i < kMappedPrefix.size(); ++i) {
        if (bytes_[i] != kMappedPrefix[i]) {
            return false;
        }
    }
    return true;
}

std::array<std::uint8_t, 4> IPAddress::v4Bytes() const {
    if (!is4()) {
        return {};
    }
    return {bytes_[12], bytes_[13], bytes_[14], bytes_[15]};
}

std::span<const std::uint8_t> IPAddress::octets() const {
    if (!set_) {
        return {};
    }
    if (is4()) {
        // The view points into this object, so it must not outlive it.
        return std::span<const std::uint8_t>(bytes_).subspan(12);
    }
    return bytes_;
}

std::string IPAddress::fullText() const {
    if (!set_) {
        return {};
    }
    std::string out;
    // 32 digits and 7 colons.
    out.reserve(39);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i > 0 && i % 2 == 0) {
            out += ':';
        }
        out += hexDigit(bytes_[i] >> 4);
        out += hexDigit(bytes_[i] & 0xF);
    }
    return out;
}

bool IPAddress::prefixContains(int prefixLength, const IPAddress& other) const {
    if (!set_ || !other.set_ || is4() != other.is4()) {
        return false;
    }
    const int width = is4() ? 32 : 128;
    if (prefixLength < 0 || prefixLength > width) {
        return false;
    }
    // Both IPv4 addresses carry the same mapped prefix, so only the bits after it count.
    int bits = prefixLength + (128 - width);
    std::size_t i = 0;
    for (; bits >= 8; bits -= 8, ++i) {
        if (bytes_[i] != other.bytes_[i]) {
            return false;
        }
    }
    // A full-length prefix ends here with i at 16, so the byte access below must not be reached.
    if (bits == 0) {
        return true;
    }
    // An IPv4 /20 gives 116 bits: fourteen whole bytes are compared above, and the mask 0xF0 keeps
    // the upper four bits of byte 14.
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - bits));
    return (bytes_[i] & mask) == (other.bytes_[i] & mask);
}

std::string IPAddress::toString() const {
    if (!set_) {
        return {};
    }
    std::string out;
    if (is4()) {
        for (std::size_t i = 12; i < 16; ++i) {
            if (i > 12) {
                out += '.';
            }
            out += std::to_string(bytes_[i]);
        }
        return out;
    }
    std::array<int, 8> groups{};
    for (std::size_t i = 0; i < 8; ++i) {
        groups[i] = (bytes_[2 * i] << 8) | bytes_[2 * i + 1];
    }
    // The longest run of two or more zero groups becomes "::" (the first one on a tie).
    int bestStart = -1;
    // Starting at 1 means a single zero group never beats it and is printed as "0".
    int bestLen = 1;
    for (int i = 0; i < 8;) {
        if (groups[static_cast<std::size_t>(i)] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[static_cast<std::size_t>(j)] == 0) {
            ++j;
        }
        if (j - i > bestLen) {
            bestStart = i;
            bestLen = j - i;
        }
        i = j;
    }
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            out += "::";
            // Stops on the run's last group; the loop's own increment then steps past it.
            i += bestLen - 1;
            continue;
        }
        // The "::" already separates the group after the run, so that group gets no colon: fe80,
        // six zero groups and 1 print as "fe80::1".
        if (i > 0 && !(bestStart >= 0 && i == bestStart + bestLen)) {
            out += ':';
        }
        int g = groups[static_cast<std::size_t>(i)];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            int nibble = (g >> shift) & 0xF;
            // Leading zeros are dropped, but the last digit is printed regardless, so a zero group
            // still shows "0".
            if (nibble != 0 || started || shift == 0) {
                out += hexDigit(nibble);
                started = true;
            }
        }
    }
    return out;
}

}  // namespace kv
