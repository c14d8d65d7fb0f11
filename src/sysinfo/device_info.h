#pragma once
// The records of the device and identity facts.

#include <string>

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

}  // namespace kv::sysinfo
