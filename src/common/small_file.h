#pragma once
// Reading a small text file of the system (procfs, sysfs, resolv.conf, os-release) with
// a bound on what is read, so that no file can make the program allocate without limit.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kv {

// At most `limit` bytes from the start of the file; nothing when it cannot be opened or
// read.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace kv
