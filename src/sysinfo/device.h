#pragma once
// What the machine is and who uses it: the facts of the device card, the support
// report and the identity section. No call fails as a whole; unreadable facts take
// fixed placeholders.

#include <chrono>
#include <utility>

#include "common/error.h"
#include "sysinfo/device_info.h"

namespace kv::sysinfo {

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

}  // namespace kv::sysinfo
