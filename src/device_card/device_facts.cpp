/*
 * Turns one DeviceInfo into card rows, log fields and report text by walking a single constant
 * table. Each entry holds a pointer to the DeviceInfo member it shows, and the builders read it
 * with info.*fact.value, so a new entry reaches the three outputs without further code. No state
 * is kept between calls.
 */
#include "device_card/device_facts.h"

#include "catalog/format_text.h"
#include "catalog/i18n.h"

namespace kv::device_card {

namespace {

using kv::sysinfo::DeviceInfo;

// The order here is the order of the card's rows and the report's lines. An entry with an empty
// captionKey or reportCaption takes the caption the caller passes, and the two are tested
// separately.
constexpr DeviceFact kFacts[] = {
    {"device_hostname_key", "Hostname", "hostname", true, &DeviceInfo::Hostname},
    {"", "", "windows_version", false, &DeviceInfo::WindowsVersion},
    {"device_manufacturer_key", "Manufacturer", "manufacturer", false, &DeviceInfo::Manufacturer},
    {"device_model_key", "Model", "model", false, &DeviceInfo::Model},
    {"device_serial_key", "Serial number", "serial_number", true, &DeviceInfo::SerialNumber},
};

}  // namespace

std::span<const DeviceFact> deviceFacts() {
    return kFacts;
}

std::vector<DeviceRow> deviceRows(const DeviceInfo& info, const std::string& lang,
                                  const std::string& osCaptionKey) {
    std::vector<DeviceRow> rows;
    rows.reserve(std::size(kFacts));
    for (const DeviceFact& fact : kFacts) {
        // The view points into the table or the caller's string, and both outlive the loop.
        const std::string_view key = fact.captionKey.empty() ? osCaptionKey : fact.captionKey;
        rows.push_back({kv::catalog::tr(lang, key), info.*fact.value, fact.mono});
    }
    return rows;
}

kv::logging::Fields deviceLogFields(const DeviceInfo& info) {
    kv::logging::Fields fields;
    for (const DeviceFact& fact : kFacts) {
        fields.emplace(std::string(fact.logField), info.*fact.value);
    }
    return fields;
}

std::string deviceReportLines(const DeviceInfo& info, std::string_view osCaption,
                              std::string (*shown)(std::string_view value)) {
    std::string out;
    for (const DeviceFact& fact : kFacts) {
        const std::string_view caption =
            fact.reportCaption.empty() ? osCaption : fact.reportCaption;
        // The shown function is called without a null test, so the caller must pass a real one.
        out += kv::catalog::fillFormat("%s: %s\r\n", {caption, shown(info.*fact.value)});
    }
    return out;
}

}  // namespace kv::device_card
