// Windows: GetAdaptersAddresses already carries every fact of the inventory.

#include "netdiag/adapters_platform.h"
#include "platform/interfaces.h"

namespace kv::netdiag {

Result<std::vector<platform::NetworkInterface>> adapterTable() {
    return platform::listNetworkInterfaces();
}

}  // namespace kv::netdiag
