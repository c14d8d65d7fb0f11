#pragma once
// What the machine is and who uses it: the facts of the device card, the support
// report and the identity section. No call fails as a whole; unreadable facts take
// fixed placeholders.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"

namespace kv::sysinfo {

struct DeviceInfo {
    std::string Hostname;        // empty when unreadable
    std::string WindowsVersion;  // the OS description on Linux
    std::string Manufacturer;    // "N/A" when unreadable
    std::string Model;           // "N/A" when unreadable
    std::string SerialNumber;    // "N/A" when unreadable
};

struct IdentityInfo {
    std::string LoggedInUser;
    bool DomainJoined = false;
    std::string DomainName;
    bool AzureADJoined = false;
};

// The status is always success today; callers still handle a failure.
std::pair<DeviceInfo, Status> GetDeviceInfo();
IdentityInfo GetIdentityInfo();

// The Windows edition and version ("Windows 11 Pro, 64 bit, 23H2.4317"); on Linux the
// OS description ("Debian GNU/Linux 12 (bookworm), 64 bit, 6.1.0-18-amd64").
std::string readWindowsVersion();

// Whether the device is joined to Azure AD, as `dsregcmd /status` reports; false when
// the tool cannot be run, fails, or says nothing (always false on Linux).
bool isAzureADJoined();

// How long the identity's tool may run. GetIdentityInfo runs on the UI thread while the
// main window is built, so a tool that hangs must not hold the window back for long:
// `dsregcmd /status` answers from local state in a second or two; `realm list` asks
// realmd over D-Bus, which may first have to be started.
inline constexpr std::chrono::milliseconds kDsregcmdTimeLimit{10000};
inline constexpr std::chrono::milliseconds kRealmTimeLimit{10000};

// ---- Neutral rules, shared by the platforms and tested on each ----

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
