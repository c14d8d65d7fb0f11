#pragma once
// What the device and identity facts ask the system, one fetcher each per platform
// (device_windows.cpp, device_linux.cpp). No placeholders are set here.

#include "sysinfo/device_info.h"

namespace kv::sysinfo {

// Host name, OS description, manufacturer, model and serial number as the system gives
// them (empty where it gives nothing).
DeviceInfo readDeviceFacts();

// The user and the domain join; AzureADJoined is left false.
IdentityInfo readIdentityFacts();

}  // namespace kv::sysinfo
