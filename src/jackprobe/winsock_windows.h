#pragma once
// Windows sockets need the library started once per process before the first socket.

#include <string>

namespace jackprobe {

// Starts Windows sockets once; false when that failed (the next socket call fails too).
bool ensureWinsock();

// The system's text of a Windows sockets or system error code.
std::string windowsErrorText(unsigned long code);

}  // namespace jackprobe
