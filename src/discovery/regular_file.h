#pragma once
// Opening a capture file that the user names: only a regular file is read. A FIFO, a
// device or a socket named as the capture would make the reader wait for ever for data
// that never comes (or read without end), and a folder holds no capture.

#include <cstdio>
#include <string>

#include "common/error.h"

namespace kv::discovery {

// `path` opened for binary reading when it is a regular file. Errors: "open <path>:
// <cause>" when it cannot be opened, "open <path>: not a regular file (<kind>)" with
// the kind ("a FIFO", "a device", "a folder", ...) otherwise. Opening itself never
// blocks, also for a FIFO without a writer.
kv::Result<std::FILE*> openRegularFile(const std::string& path);

}  // namespace kv::discovery
