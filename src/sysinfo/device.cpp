// The decisions behind the device and identity facts, shared by the platforms: the
// version text, the identity rules, the dsregcmd scan and the Linux OS description.

#include <charconv>
#include <cstdint>

#include "common/text.h"
#include "sysinfo/device.h"

namespace kv::sysinfo {

namespace {

// Turns device and identity texts that were already collected into the values to show, without
// asking the system for anything. The Windows side builds the version text, the user and domain
// facts and the join state; the Linux side reads os-release values for its description and scans
// realm output for a domain. Missing or unusable input leads to a fallback text, an empty string
// or false, not to an error. The functions share no state and can be called in any order.
constexpr std::string_view kNotAvailable = "N/A";
constexpr std::size_t kMaxDsregLine = 64 * 1024;

// The integer at the start of `text` (blanks and a sign allowed before the digits);
// nothing when there are no digits or the number does not fit.
std::optional<std::int64_t> leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    text.remove_prefix(i);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars reads a minus but not a plus, so the plus is removed by hand. Without this
        // check "+-5" would then be read as -5.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    // The end pointer is not checked, so text after the digits is ignored: "22631abc" gives 22631.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string formatWindowsVersion(const WindowsVersionValues& v) {
    if (!v.keyOpened) {
        return std::string(kUnknownWindowsVersion);
    }
    std::string productName = v.ProductName.empty() ? std::string("Windows") : v.ProductName;
    if (!v.CurrentBuildNumber.empty()) {
        std::optional<std::int64_t> build = leadingInteger(v.CurrentBuildNumber);
        // Windows 11 starts at build 22000, yet the registry's product name can still say "Windows
        // 10". Only those 10 characters are replaced, so the edition stays: "Windows 10 Pro"
        // becomes "Windows 11 Pro".
        if (build && *build >= 22000) {
            std::size_t at = productName.find("Windows 10");
            if (at != std::string::npos) {
                productName.replace(at, 10, "Windows 11");
            }
        }
    }
    std::string versionPart;
    if (!v.DisplayVersion.empty()) {
        versionPart = v.DisplayVersion;
    } else if (!v.CurrentBuildNumber.empty()) {
        versionPart = "build " + v.CurrentBuildNumber;
    }
    // The revision is only a suffix and is dropped when there is neither a display version nor a
    // build number. "Windows 10 Pro" with build 22631, display version "23H2" and UBR 3007 ends as
    // "Windows 11 Pro, 64 bit, 23H2.3007".
    if (!versionPart.empty() && v.UBR) {
        // Appended piece by piece: "." + text trips GCC 12's -Wrestrict at -O3.
        versionPart += '.';
        versionPart += std::to_string(*v.UBR);
    }
    std::string text = productName + ", 64 bit";
    if (!versionPart.empty()) {
        text += ", " + versionPart;
    }
    return text;
}

IdentityInfo identityFromEnvironment(std::string_view userName, std::string_view userDomain,
                                     std::string_view computerName) {
    IdentityInfo info;
    if (!userDomain.empty() && !userName.empty()) {
        info.LoggedInUser = std::string(userDomain) + "\\" + std::string(userName);
    } else {
        info.LoggedInUser = std::string(userName);
    }
    // For a local account Windows gives the computer's own name as the user domain, so equal names
    // mean no domain. DomainName is filled either way and means a joined domain only together with
    // this flag.
    info.DomainJoined = !userDomain.empty() && !computerName.empty() && userDomain != computerName;
    info.DomainName = std::string(userDomain);
    return info;
}

bool parseAzureAdJoined(std::string_view output) {
    for (std::string_view line : splitLines(output)) {
        // An over-long line ends the whole scan with false, even if the wanted line would follow.
        if (line.size() > kMaxDsregLine) {
            return false;
        }
        line = trimSpace(line);
        if (!line.starts_with("AzureAdJoined")) {
            continue;
        }
        std::vector<std::string_view> parts = splitAll(line, ":");
        // The first matching line with exactly one colon decides. A line with none or several is
        // passed over and the scan goes on.
        if (parts.size() == 2) {
            return equalFold(trimSpace(parts[1]), "YES");
        }
    }
    return false;
}

void applyDevicePlaceholders(DeviceInfo& info) {
    for (std::string* field : {&info.Manufacturer, &info.Model, &info.SerialNumber}) {
        if (field->empty()) {
            *field = kNotAvailable;
        }
    }
}

std::string osReleaseValue(std::string_view osRelease, std::string_view key) {
    for (std::string_view raw : splitLines(osRelease)) {
        std::string_view line = trimSpace(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::size_t eq = line.find('=');
        // The whole key must match, so "NAME" does not stop at the "PRETTY_NAME" line.
        if (eq == std::string_view::npos || trimSpace(line.substr(0, eq)) != key) {
            continue;
        }
        std::string_view value = trimSpace(line.substr(eq + 1));
        std::string out;
        if (!value.empty() && value.front() == '"') {
            // Stops at the first unescaped quote and ignores what follows; without a closing quote
            // the rest of the line is taken. A backslash keeps the next character as it is, so
            // "a\"b" in double quotes gives a"b.
            for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                out += value[i];
            }
        } else if (!value.empty() && value.front() == '\'') {
            // Backslashes have no meaning in single quotes. The text starts at index 1, so its
            // length is end - 1: for 'Arch' the closing quote is at 5 and 4 characters are taken.
            std::size_t end = value.find('\'', 1);
            out = std::string(
                value.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        } else {
            out = std::string(value);
        }
        return out;
    }
    return {};
}

std::string formatOsDescription(std::string_view osRelease, bool is64Bit,
                                std::string_view kernelRelease) {
    std::string name = osReleaseValue(osRelease, "PRETTY_NAME");
    // A PRETTY_NAME that is present but empty falls through to NAME just like a missing one.
    if (name.empty()) {
        name = osReleaseValue(osRelease, "NAME");
    }
    if (name.empty()) {
        name = "Linux";
    }
    std::string text = name + (is64Bit ? ", 64 bit" : ", 32 bit");
    std::string_view kernel = trimSpace(kernelRelease);
    if (!kernel.empty()) {
        text += ", ";
        text += kernel;
    }
    return text;
}

// Reads blocks made of an unindented heading and indented "key: value" lines, and returns the
// first configured realm: its domain-name, or the heading when it has none.
std::string parseRealmList(std::string_view output) {
    std::string heading;
    std::string domainName;
    bool configured = true;
    bool inRealm = false;
    auto finish = [&]() -> std::string {
        if (inRealm && configured) {
            return domainName.empty() ? heading : domainName;
        }
        return {};
    };
    for (std::string_view line : splitLines(output)) {
        if (trimSpace(line).empty()) {
            continue;
        }
        if (line.front() != ' ' && line.front() != '\t') {
            // The block before must be judged here, before the lines below reset its values for
            // the new heading.
            if (std::string found = finish(); !found.empty()) {
                return found;
            }
            heading = std::string(trimSpace(line));
            domainName.clear();
            // A block without a "configured" line counts as configured.
            configured = true;
            inRealm = true;
            continue;
        }
        std::string_view entry = trimSpace(line);
        std::size_t colon = entry.find(':');
        if (!inRealm || colon == std::string_view::npos) {
            continue;
        }
        std::string_view key = trimSpace(entry.substr(0, colon));
        std::string_view value = trimSpace(entry.substr(colon + 1));
        if (key == "domain-name") {
            domainName = std::string(value);
        } else if (key == "configured") {
            // Any value other than "no" counts, such as "kerberos-member".
            configured = value != "no";
        }
    }
    // No heading follows the last block, so it is judged here. Output without any heading gives an
    // empty string.
    return finish();
}

}  // namespace kv::sysinfo
