#pragma once
// Windows sockets are started once per process, before the first socket, and left
// running. Windows builds only.

#include "common/error.h"

namespace kv::platform {

// Starts Winsock 2.2 on the first call; every call gives the outcome of that start.
Status startWinsock();

}  // namespace kv::platform
