#pragma once
// What the machine is and who uses it: the facts of the device card, the support
// report and the identity section. No call fails as a whole; unreadable facts take
// fixed placeholders.

#include <string>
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

}  // namespace kv::sysinfo
