#pragma once
// The fields of the configuration window's inventory log entries ("cpu_info",
// "memory_info", "storage_info"), as JSON objects: the one place where the records
// turn into those fields, for the log and for kelvora-cli alike.

#include <nlohmann/json.hpp>

#include "common/error.h"
#include "sysinfo/cpu.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"

namespace kv::sysinfo {

nlohmann::json cpuRecordFields(const CPUInfo& cpu);
nlohmann::json memoryRecordFields(const MemoryInfo& memory);
nlohmann::json storageRecordFields(const StorageInfo& storage);

// The fields of an inventory that failed: {"error": <text>}.
nlohmann::json errorRecordFields(const Error& error);

// A disk's SMART record (not part of the log entry): "available", "predict_failure",
// "reason", "self_test_status", "smart_capability".
nlohmann::json smartFields(const SmartInfo& smart);

// The fields of an inventory result: its record's fields, or the error.
template <class T, class Fields>
nlohmann::json recordFields(const Result<T>& result, Fields fields) {
    return result.ok() ? fields(*result) : errorRecordFields(result.error());
}

}  // namespace kv::sysinfo
