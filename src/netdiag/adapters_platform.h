#pragma once
// The interface table as the adapter inventory reads it (adapters_windows.cpp,
// adapters_linux.cpp): on Windows the table itself, on Linux the table completed with
// the resolver's servers and the DHCP leases the system keeps in files.

#include <vector>

#include "common/error.h"
#include "platform/network_interface.h"

namespace kv::netdiag {

Result<std::vector<platform::NetworkInterface>> adapterTable();

}  // namespace kv::netdiag
