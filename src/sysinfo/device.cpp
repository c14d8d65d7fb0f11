#include "sysinfo/device.h"

#include "sysinfo/device_platform.h"
#include "sysinfo/device_rules.h"

namespace kv::sysinfo {

std::pair<DeviceInfo, Status> GetDeviceInfo() {
    DeviceInfo info = readDeviceFacts();
    applyDevicePlaceholders(info);
    return {info, Status()};
}

IdentityInfo GetIdentityInfo() {
    IdentityInfo info = readIdentityFacts();
    info.AzureADJoined = isAzureADJoined();
    return info;
}

}  // namespace kv::sysinfo
