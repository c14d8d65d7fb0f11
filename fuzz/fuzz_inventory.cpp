// Fuzzes the readers of the hardware inventories that take outside bytes: the first
// byte picks the reader, the rest is its input (an SMBIOS table, a processor topology
// buffer, a disk image for the partition table, mountinfo text, smartctl's JSON report,
// udev data, a SCSI serial page and a SCSI device name).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sysinfo/cpu.h"
#include "sysinfo/smbios.h"
#include "sysinfo/storage_linux_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::sysinfo;
    if (size < 1) {
        return 0;
    }
    const std::uint8_t selector = data[0];
    std::span<const std::uint8_t> input(data + 1, size - 1);
    std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    switch (selector % 6) {
        case 0: {
            SmbiosMemory memory = readSmbiosMemory(input);
            (void)memoryInfoFromRows(memory.modules, memory.slots);
            break;
        }
        case 1:
            (void)splitCoreClasses(countTopologyCoreClasses(input));
            break;
        case 2: {
            BlockRead read = [input](std::uint64_t offset, std::span<std::uint8_t> out) {
                if (offset > input.size() || out.size() > input.size() - offset) {
                    return false;
                }
                std::memcpy(out.data(), input.data() + offset, out.size());
                return true;
            };
            (void)readPartitionTable(read, 512u << (selector / 6 % 5));
            break;
        }
        case 3:
            (void)parseMountInfo(text);
            break;
        case 4:
            (void)smartFromSmartctlJson(text);
            break;
        default:
            (void)parseUdevProperties(text);
            (void)decodeUdevEscapes(text);
            (void)serialFromVpdPage80(input);
            (void)parseCpuList(text);
            (void)parseScsiAddress(text);
            break;
    }
    return 0;
}
