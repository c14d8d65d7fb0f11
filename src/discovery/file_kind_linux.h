#pragma once
// What a name that is not a regular file is, in the words of the programs' messages.

#include <sys/stat.h>

namespace kv::discovery {

// "a folder", "a FIFO", "a device", "a socket", or "not a file" for the rest.
const char* fileKindText(mode_t mode);

}  // namespace kv::discovery
