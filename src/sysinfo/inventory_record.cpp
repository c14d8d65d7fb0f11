// See inventory_record.h.

#include "sysinfo/inventory_record.h"

namespace kv::sysinfo {

nlohmann::json cpuRecordFields(const CPUInfo& cpu) {
    nlohmann::json f = {
        {"name", cpu.Name},
        {"manufacturer", cpu.Manufacturer},
        {"cores", cpu.NumberOfCores},
        {"logical_processors", cpu.NumberOfLogicalProcessors},
        {"enabled_cores", cpu.NumberOfEnabledCores},
        {"max_clock_mhz", cpu.MaxClockSpeedMHz},
        {"current_clock_mhz", cpu.CurrentClockSpeedMHz},
        {"virtualization", cpu.VirtualizationEnabled},
        {"multithreading", cpu.Multithreading},
    };
    // The two keys come and go together: one nonzero count writes both, so 8 and 0 appear as 8 and
    // 0, while two zeros leave both out. Readers must treat them as optional.
    if (cpu.PerformanceCores != 0 || cpu.EfficiencyCores != 0) {
        f["performance_cores"] = cpu.PerformanceCores;
        f["efficiency_cores"] = cpu.EfficiencyCores;
    }
    return f;
}

nlohmann::json memoryRecordFields(const MemoryInfo& memory) {
    // Starting from an explicit array keeps the field a list when there are no modules; a
    // default-constructed value would be written as null.
    nlohmann::json modules = nlohmann::json::array();
    for (const MemoryModuleInfo& m : memory.Modules) {
        // The record's manufacturer, serial number and bank label are not written. Capacity
        // appears twice, as an exact count for programs and as text for people.
        modules.push_back({{"capacity_bytes", m.CapacityBytes},
                           {"capacity", FormatBytes(m.CapacityBytes)},
                           {"type", m.MemoryType},
                           {"speed_mhz", m.SpeedMHz},
                           {"device_locator", m.DeviceLocator}});
    }
    nlohmann::json fields = {{"total_bytes", memory.TotalCapacityBytes},
                             {"total", FormatBytes(memory.TotalCapacityBytes)},
                             {"total_slots", memory.TotalSlots},
                             {"used_slots", memory.UsedSlots},
                             {"free_slots", memory.FreeSlots},
                             {"module_count", memory.Modules.size()},
                             {"modules", std::move(modules)}};
    // An empty "modules" list alone could mean no modules or no way to read them. This key,
    // present only when there is a reason, tells the two apart.
    if (!memory.ModulesUnavailable.empty()) {
        fields["modules_unavailable"] = memory.ModulesUnavailable;
    }
    return fields;
}

nlohmann::json storageRecordFields(const StorageInfo& storage) {
    nlohmann::json disks = nlohmann::json::array();
    for (const DiskInfo& d : storage.Disks) {
        nlohmann::json volumes = nlohmann::json::array();
        for (const VolumeInfo& v : d.Volumes) {
            // Sizes on the storage side are written only as rounded text: 500107862016 bytes
            // become "465.8 GB", from which the exact count cannot be recovered.
            volumes.push_back({{"letter", v.DriveLetter},
                               {"filesystem", v.FileSystem},
                               {"size", FormatBytes(v.SizeBytes)}});
        }
        // The volumes array is built anew for each disk, so it can be moved into the entry instead
        // of copied.
        disks.push_back({{"index", d.Index},
                         {"disk_manager", d.DiskManagerName},
                         {"disk_type", d.DiskType},
                         {"status", d.Status},
                         {"partition_style", d.PartitionStyle},
                         {"type", d.Type},
                         {"serial", d.SerialNumber},
                         {"manufacturer", d.Manufacturer},
                         {"model", d.Model},
                         {"capacity", FormatBytes(d.CapacityBytes)},
                         {"interface", d.InterfaceType},
                         {"port", d.InterfacePort},
                         {"volumes", std::move(volumes)}});
    }
    return {{"disk_count", storage.Disks.size()}, {"disks", std::move(disks)}};
}

nlohmann::json errorRecordFields(const Error& error) {
    // The double braces matter: they make an object with one key, while single braces around the
    // two strings would make a two-element array. None of the inventory records uses "error" as a
    // top-level key, so its presence marks a failure.
    return {{"error", error.text()}};
}

// All five keys are written even when Available is false, so a reader has to look at "available"
// before the others.
nlohmann::json smartFields(const SmartInfo& smart) {
    return {{"available", smart.Available},
            {"predict_failure", smart.PredictFailure},
            {"reason", smart.Reason},
            {"self_test_status", smart.SelfTestStatus},
            {"smart_capability", smart.SmartCapability}};
}

}  // namespace kv::sysinfo
