#pragma once
// The decisions of the device and identity facts, shared by the platforms and tested on
// each: the Windows version text, the identity from the environment, the join states
// reported by `dsregcmd` and `realm`, the placeholders and the Linux OS description.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sysinfo/device_info.h"

namespace kv::sysinfo {

// What readWindowsVersion reads from HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion.
// Missing or unreadable text values are empty; a missing or unreadable UBR is absent.
struct WindowsVersionValues {
    bool keyOpened = false;
    std::string ProductName;
    std::string CurrentBuildNumber;
    std::string DisplayVersion;
    std::optional<std::uint64_t> UBR;
};

inline constexpr std::string_view kUnknownWindowsVersion = "Windows (unknown version)";

// "Windows 11 Pro, 64 bit, 23H2.4317" from the registry values; build 22000 and later
// turns "Windows 10" in the product name into "Windows 11".
std::string formatWindowsVersion(const WindowsVersionValues& values);

// The identity as the environment tells it: LoggedInUser "DOMAIN\user" or the bare
// user, DomainJoined when the user's domain is set and differs (byte for byte) from the
// computer name, DomainName the user's domain. AzureADJoined is left false.
IdentityInfo identityFromEnvironment(std::string_view userName, std::string_view userDomain,
                                     std::string_view computerName);

// Scans `dsregcmd /status` output for the "AzureAdJoined : YES" line. A line longer than
// 64 KiB ends the scan with false.
bool parseAzureAdJoined(std::string_view output);

// "N/A" for each of Manufacturer, Model and SerialNumber that is empty.
void applyDevicePlaceholders(DeviceInfo& info);

// The OS description on Linux: PRETTY_NAME (else NAME, else "Linux") of an os-release
// file, "64 bit" or "32 bit", and the kernel release when known.
std::string formatOsDescription(std::string_view osRelease, bool is64Bit,
                                std::string_view kernelRelease);

// The value of `key` in os-release text (KEY=value lines; the value may be quoted with
// double or single quotes, backslash escapes inside double quotes); empty when absent.
std::string osReleaseValue(std::string_view osRelease, std::string_view key);

// The domain of the first realm `realm list` reports as configured: its "domain-name",
// else its heading. Empty when no realm is joined.
std::string parseRealmList(std::string_view output);

}  // namespace kv::sysinfo
