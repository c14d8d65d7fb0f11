#pragma once
// What the device card shows: five captioned rows and the fields of its log record.

#include <array>
#include <string>
#include <string_view>

#include "logging/logger.h"
#include "sysinfo/device.h"

namespace kv::ui {

struct DeviceRow {
    std::string caption;
    std::string value;
    bool mono = false;
};

// The five rows, top to bottom, with captions in `lang`. `osCaptionKey` names the
// caption of the operating-system row.
std::array<DeviceRow, 5> deviceRows(const kv::sysinfo::DeviceInfo& info, const std::string& lang,
                                    const std::string& osCaptionKey);

// The fields of the "device_info" record.
kv::logging::Fields deviceLogFields(const kv::sysinfo::DeviceInfo& info);

}  // namespace kv::ui
