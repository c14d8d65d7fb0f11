/*
 * Turns one set of device facts into two parallel views: translated rows for display and fields
 * for logging. Neither drops an empty value, so both keep five entries whatever was read.
 */
#include "ui/device_rows.h"

#include "catalog/i18n.h"

namespace kv::ui {

using kv::catalog::tr;

std::array<DeviceRow, 5> deviceRows(const kv::sysinfo::DeviceInfo& info, const std::string& lang,
                                    const std::string& osCaptionKey) {
    // The caller picks the second caption because it differs by platform.
    return {{
        {tr(lang, "device_hostname_key"), info.Hostname, true},
        {tr(lang, osCaptionKey), info.WindowsVersion, false},
        {tr(lang, "device_manufacturer_key"), info.Manufacturer, false},
        {tr(lang, "device_model_key"), info.Model, false},
        {tr(lang, "device_serial_key"), info.SerialNumber, true},
    }};
}

kv::logging::Fields deviceLogFields(const kv::sysinfo::DeviceInfo& info) {
    // Unlike captions, these keys ignore language and platform: a Linux description is also logged
    // as "windows_version".
    return {
        {"hostname", info.Hostname},          {"windows_version", info.WindowsVersion},
        {"manufacturer", info.Manufacturer},  {"model", info.Model},
        {"serial_number", info.SerialNumber},
    };
}

}  // namespace kv::ui
