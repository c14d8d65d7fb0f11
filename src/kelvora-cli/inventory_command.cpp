// kelvora-cli inventory: the hardware inventories as one JSON object on standard output,
// each member holding the fields of the configuration window's log entry for it, or
// an "error" member when that inventory failed. Exits 0 once the JSON is out, 1 when it
// cannot be written.

#include <nlohmann/json.hpp>

#include "kelvora-cli/command.h"
#include "netdiag/adapter_record.h"
#include "netdiag/adapters.h"
#include "sysinfo/cpu.h"
#include "sysinfo/inventory_record.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"

namespace kv::cli {

namespace {

void printHelp(std::ostream& stream) {
    stream << "Usage: kelvora-cli inventory\n\n"
              "Prints one JSON object with the members \"cpu\", \"memory\", \"storage\" and\n"
              "\"adapters\". A member whose inventory failed holds \"error\" with the reason.\n";
}

// The storage fields, with each disk's SMART record where there is one.
nlohmann::json storageFields(const sysinfo::StorageInfo& storage) {
    nlohmann::json fields = sysinfo::storageRecordFields(storage);
    for (std::size_t i = 0; i < storage.Disks.size(); ++i) {
        if (storage.Disks[i].Smart) {
            fields["disks"][i]["smart"] = sysinfo::smartFields(*storage.Disks[i].Smart);
        }
    }
    return fields;
}

}  // namespace

int runInventoryCommand(const std::vector<std::string>& args, CommandContext& context) {
    if (std::optional<int> refused = refuseArguments("inventory", args, context, printHelp)) {
        return *refused;
    }
    nlohmann::json inventory = nlohmann::json::object();
    inventory["cpu"] = sysinfo::recordFields(sysinfo::GetCPUInfo(), sysinfo::cpuRecordFields);
    inventory["memory"] =
        sysinfo::recordFields(sysinfo::GetMemoryInfo(), sysinfo::memoryRecordFields);
    inventory["storage"] = sysinfo::recordFields(sysinfo::GetStorageInfo(), storageFields);
    inventory["adapters"] =
        sysinfo::recordFields(netdiag::GetAllAdaptersDetail(), netdiag::adapterInventoryFields);
    return writeJson(inventory, context);
}

}  // namespace kv::cli
