#pragma once
// Windows sockets need the library started once per process before the first socket.

namespace jackprobe {

// Starts Windows sockets once; false when that failed (the next socket call fails too).
bool ensureWinsock();

}  // namespace jackprobe
