// Linux: the interface table completed from the resolver's and the DHCP client's files
// (see adapter_linux_rules.h).

#include <string>

#include "common/small_file.h"
#include "netdiag/adapter_linux_rules.h"
#include "netdiag/adapters_platform.h"
#include "platform/interfaces.h"

namespace kv::netdiag {

namespace {

constexpr std::size_t kMaxResolverFile = 1024 * 1024;

std::optional<std::string> fileOfLink(const char* folder, std::uint32_t index) {
    // Linux numbers its interfaces from 1, so index 0 names no link and no file is tried.
    if (index == 0) {
        return std::nullopt;
    }
    return readSmallFile(std::string(folder) + std::to_string(index), kMaxResolverFile);
}

}  // namespace

// Lists the interfaces first, since the file rules only amend existing entries. A listing failure
// is returned before any file is read.
Result<std::vector<platform::NetworkInterface>> adapterTable() {
    Result<std::vector<platform::NetworkInterface>> table = platform::listNetworkInterfaces();
    if (!table) {
        return table;
    }
    LinuxResolverFiles files;
    // An unreadable resolv.conf becomes empty text and not an error, so the inventory still
    // appears.
    files.resolvConf = readSmallFile("/etc/resolv.conf", kMaxResolverFile).value_or("");
    // The per-link files are read only when the rules call these functions.
    files.resolvedLink = [](std::uint32_t index) {
        return fileOfLink("/run/systemd/resolve/netif/", index);
    };
    files.networkdLease = [](std::uint32_t index) {
        return fileOfLink("/run/systemd/netif/leases/", index);
    };
    applyLinuxResolverFiles(*table, files);
    return table;
}

}  // namespace kv::netdiag
