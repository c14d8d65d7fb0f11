#pragma once
// The device card's facts, listed once: each with its caption in the card, its field in
// the "device_info" log record and its line in the support report. The card's rows, its
// record and its part of the report are all made from this one list.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logging/value.h"
#include "sysinfo/device.h"

namespace kv::device_card {

struct DeviceFact {
    // The catalog key of the card's caption; empty for the operating-system row, whose
    // caption is the platform's (catalog/os_caption.h).
    std::string_view captionKey;
    // The caption of the report's line (English, as support reads it); empty for the
    // operating-system row, as above.
    std::string_view reportCaption;
    std::string_view logField;
    bool mono = false;  // shown in the card's monospace font
    std::string kv::sysinfo::DeviceInfo::*value = nullptr;
};

// The five facts, top to bottom.
std::span<const DeviceFact> deviceFacts();

struct DeviceRow {
    std::string caption;
    std::string value;
    bool mono = false;
};

// The card's rows with captions in `lang`. `osCaptionKey` names the caption of the
// operating-system row.
std::vector<DeviceRow> deviceRows(const kv::sysinfo::DeviceInfo& info, const std::string& lang,
                                  const std::string& osCaptionKey);

// The fields of the "device_info" record.
kv::logging::Fields deviceLogFields(const kv::sysinfo::DeviceInfo& info);

// The report's lines ("Caption: value\r\n"), each value passed through `shown` first.
// `osCaption` is the caption of the operating-system line.
std::string deviceReportLines(const kv::sysinfo::DeviceInfo& info, std::string_view osCaption,
                              std::string (*shown)(std::string_view value));

}  // namespace kv::device_card
