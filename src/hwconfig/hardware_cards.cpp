// See hardware_cards.h.

#include "hwconfig/hardware_cards.h"

#include <cstdio>

#include "catalog/format_text.h"
#include "catalog/i18n.h"

namespace kv::hwconfig {

namespace {

using kv::sysinfo::FormatBytes;
using kv::catalog::fillFormat;
using kv::catalog::tr;

// Callers pass the key pair, so one helper serves yes/no, enabled/disabled and the S.M.A.R.T.
// verdict.
std::string yesNo(bool value, std::string_view lang, const char* yesKey, const char* noKey) {
    return tr(lang, value ? yesKey : noKey);
}

// The block appears for every disk: without data it shrinks to a single prediction row saying so,
// and the optional rows are skipped.
void addSmartBlock(CardContent& card, const sysinfo::DiskInfo& disk, std::string_view lang) {
    card.addSeparator();
    card.addSectionLabel(tr(lang, "hwconfig_smart_title"));
    const std::string prediction = tr(lang, "hwconfig_smart_failure_prediction");
    // Smart must be tested first, because the second test reads through it.
    if (!disk.Smart || !disk.Smart->Available) {
        card.addRow(prediction, tr(lang, "hwconfig_smart_not_available"));
        return;
    }
    const sysinfo::SmartInfo& smart = *disk.Smart;
    // A true PredictFailure selects the first key, the failure text; swapping the keys would
    // reverse the verdict.
    card.addRow(prediction,
                yesNo(smart.PredictFailure, lang, "hwconfig_smart_predicted_failure_red",
                      "hwconfig_smart_ok_green"));
    // The table refers to the strings inside `disk` without copying them, which is enough since it
    // is used only within this call.
    const struct {
        const char* key;
        const std::string& value;
    } optional[] = {
        {"hwconfig_smart_reason", smart.Reason},
        {"hwconfig_smart_self_test", smart.SelfTestStatus},
        {"hwconfig_smart_capability", smart.SmartCapability},
    };
    for (const auto& row : optional) {
        if (!row.value.empty()) {
            card.addRow(tr(lang, row.key), row.value);
        }
    }
}

// A volume named "Data" with NTFS gives "Data — NTFS", two spaces and the size; an unnamed one
// starts at the file system.
std::string volumeText(const sysinfo::VolumeInfo& v) {
    std::string text;
    if (!v.VolumeName.empty()) {
        // The escapes are the UTF-8 bytes of an em dash. The space after them also ends the last
        // escape, which would otherwise take in any hex digits that followed.
        text = v.VolumeName + " \xE2\x80\x94 ";
    }
    return text + v.FileSystem + "  " + FormatBytes(v.SizeBytes);
}

}  // namespace

std::string formatClockSpeed(std::uint32_t mhz) {
    if (mhz < 1000) {
        return std::to_string(mhz) + " MHz";
    }
    char text[32];
    // 3600 gives "3.60 GHz" and 1000 gives "1.00 GHz"; 3125 is exactly 3.125 and becomes "3.12
    // GHz". Even the largest 32-bit value needs only 14 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%.2f GHz", static_cast<double>(mhz) / 1000.0);
    return text;
}

CardContent buildCPUCard(const sysinfo::CPUInfo& cpu, std::string_view lang) {
    CardContent card;
    card.title = cpu.Name;
    card.addRow(tr(lang, "hwconfig_cpu_name"), cpu.Name, true);
    card.addRow(tr(lang, "hwconfig_cpu_manufacturer"), cpu.Manufacturer);
    card.addRow(tr(lang, "hwconfig_cpu_cores"), std::to_string(cpu.NumberOfCores));
    card.addRow(tr(lang, "hwconfig_cpu_logical"), std::to_string(cpu.NumberOfLogicalProcessors));
    // Zero stands for an unknown count. With 8 cores and 6 enabled the row shows 6; with 8 of 8 it
    // is left out as it would add nothing.
    if (cpu.NumberOfEnabledCores != 0 && cpu.NumberOfEnabledCores != cpu.NumberOfCores) {
        card.addRow(tr(lang, "hwconfig_cpu_enabled_cores"),
                    std::to_string(cpu.NumberOfEnabledCores));
    }
    // One nonzero count is enough for the row, performance cores first: 6 and 8 give "6 / 8".
    if (cpu.PerformanceCores != 0 || cpu.EfficiencyCores != 0) {
        card.addRow(
            tr(lang, "hwconfig_cpu_perf_eff_cores"),
            std::to_string(cpu.PerformanceCores) + " / " + std::to_string(cpu.EfficiencyCores));
    }
    card.addRow(tr(lang, "hwconfig_cpu_multithreading"),
                yesNo(cpu.Multithreading, lang, "hwconfig_yes", "hwconfig_no"));
    card.addRow(tr(lang, "hwconfig_cpu_virtualization"),
                yesNo(cpu.VirtualizationEnabled, lang, "hwconfig_enabled", "hwconfig_disabled"));
    // A clock of zero means unknown here; without the check the row would read "0 MHz".
    if (cpu.MaxClockSpeedMHz != 0) {
        card.addRow(tr(lang, "hwconfig_cpu_max_clock"), formatClockSpeed(cpu.MaxClockSpeedMHz));
    }
    if (cpu.CurrentClockSpeedMHz != 0) {
        card.addRow(tr(lang, "hwconfig_cpu_current_clock"),
                    formatClockSpeed(cpu.CurrentClockSpeedMHz));
    }
    return card;
}

CardContent buildMemoryCard(const sysinfo::MemoryInfo& mem, std::string_view lang) {
    CardContent card;
    card.title = FormatBytes(mem.TotalCapacityBytes);
    // Any text in ModulesUnavailable acts as the signal; the text itself is not put on the card,
    // which shows a catalog message instead. Returning here also leaves the subtitle empty.
    if (!mem.ModulesUnavailable.empty()) {
        // Only the total is known: no slot counts that would read as "0 / 0 slots".
        card.addRow(tr(lang, "hwconfig_mem_total"), FormatBytes(mem.TotalCapacityBytes));
        card.addSeparator();
        card.addSectionLabel(tr(lang, "hwconfig_mem_modules_unavailable"));
        return card;
    }
    // Not from the catalog: the same in every language.
    card.subtitle =
        std::to_string(mem.UsedSlots) + " / " + std::to_string(mem.TotalSlots) + " slots";
    card.addRow(tr(lang, "hwconfig_mem_total"), FormatBytes(mem.TotalCapacityBytes));
    card.addRow(tr(lang, "hwconfig_mem_slots_total"), std::to_string(mem.TotalSlots));
    card.addRow(tr(lang, "hwconfig_mem_slots_used"), std::to_string(mem.UsedSlots));
    // The free count is taken from the inventory, not worked out from total and used.
    card.addRow(tr(lang, "hwconfig_mem_slots_free"), std::to_string(mem.FreeSlots));
    int number = 0;
    for (const sysinfo::MemoryModuleInfo& m : mem.Modules) {
        card.addSeparator();
        // The number is the module's place in the list, counted from 1, and not its slot. It is
        // raised before use, so the first module is 1.
        card.addSectionLabel(fillFormat(tr(lang, "hwconfig_mem_module_title"),
                                        {std::to_string(++number), FormatBytes(m.CapacityBytes)}));
        card.addRow(tr(lang, "hwconfig_mem_module_capacity"), FormatBytes(m.CapacityBytes));
        card.addRow(tr(lang, "hwconfig_mem_module_type"), m.MemoryType);
        if (m.SpeedMHz != 0) {
            card.addRow(tr(lang, "hwconfig_mem_module_speed"), std::to_string(m.SpeedMHz) + " MHz");
        }
        // These four rows are dropped when their text is empty, while the capacity and type rows
        // above stay for every module. The strings are referenced inside `m`, so the table must
        // not outlive this pass of the loop.
        const struct {
            const char* key;
            const std::string& value;
            bool mono;
        } optional[] = {
            {"hwconfig_mem_module_manufacturer", m.Manufacturer, false},
            {"hwconfig_mem_module_serial", m.SerialNumber, true},
            {"hwconfig_mem_module_bank", m.BankLabel, false},
            {"hwconfig_mem_module_locator", m.DeviceLocator, false},
        };
        for (const auto& row : optional) {
            if (!row.value.empty()) {
                card.addRow(tr(lang, row.key), row.value, row.mono);
            }
        }
    }
    return card;
}

CardContent buildDiskCard(const sysinfo::DiskInfo& disk, std::string_view lang) {
    CardContent card;
    // The values fill the translated title in this order: index, capacity, type. A catalog text
    // for this key has to expect the same order.
    card.title =
        fillFormat(tr(lang, "hwconfig_disk_title"),
                   {std::to_string(disk.Index), FormatBytes(disk.CapacityBytes), disk.Type});
    // The table's order is the order on the card. Its values are strings of its own, since the
    // capacity is text made on the spot and not a field of the disk.
    const struct {
        const char* key;
        std::string value;
        bool mono;
    } rows[] = {
        {"hwconfig_disk_number", disk.DiskManagerName, false},
        {"hwconfig_disk_disk_type", disk.DiskType, false},
        {"hwconfig_disk_status", disk.Status, false},
        {"hwconfig_disk_partition_style", disk.PartitionStyle, false},
        {"hwconfig_disk_type", disk.Type, false},
        {"hwconfig_disk_serial", disk.SerialNumber, true},
        {"hwconfig_disk_manufacturer", disk.Manufacturer, false},
        {"hwconfig_disk_model", disk.Model, false},
        {"hwconfig_disk_capacity", FormatBytes(disk.CapacityBytes), false},
        {"hwconfig_disk_interface", disk.InterfaceType, false},
        {"hwconfig_disk_port", disk.InterfacePort, false},
    };
    // Unlike the optional tables above, this loop does not test for empty values, so each disk
    // shows the same rows and a missing value leaves its row blank.
    for (const auto& row : rows) {
        card.addRow(tr(lang, row.key), row.value, row.mono);
    }
    addSmartBlock(card, disk, lang);
    if (!disk.Volumes.empty()) {
        card.addSeparator();
        card.addSectionLabel(tr(lang, "hwconfig_disk_volumes"));
        for (const sysinfo::VolumeInfo& v : disk.Volumes) {
            // The drive letter itself serves as the row's label, so it needs no translation.
            card.addRow(v.DriveLetter, volumeText(v));
        }
    }
    return card;
}

}  // namespace kv::hwconfig
