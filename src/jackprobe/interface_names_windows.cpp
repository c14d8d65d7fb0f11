/*
 * Asks the IP helper for the adapter list in a buffer that grows as needed, then collects the
 * adapters' connection names.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

// The IP helper declarations after the socket headers they use.
#include <iphlpapi.h>
#include <windows.h>

#include "common/windows_text.h"
#include "jackprobe/interface_names.h"

namespace jackprobe {

std::vector<std::string> interfaceNames() {
    const ULONG flags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                        GAA_FLAG_SKIP_DNS_SERVER;
    // Passed in as the buffer's size; when that is too small, the call puts the needed size here
    // for the next round.
    ULONG size = 15000;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // Adapters can appear between two calls, so even the reported size may fall short; four
    // attempts bound the loop.
    for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        rc = GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    std::vector<std::string> names;
    if (rc != NO_ERROR) {
        return names;
    }
    // The linked entries lie inside the buffer, which must stay unchanged during the walk.
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
         a = a->Next) {
        if (a->FriendlyName != nullptr) {
            names.push_back(kv::fromWide(a->FriendlyName));
        }
    }
    return names;
}

}  // namespace jackprobe
