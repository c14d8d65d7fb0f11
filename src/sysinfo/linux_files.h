#pragma once
// Reading the small files of procfs, sysfs and udev on Linux: whole files up to a limit,
// and single numbers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kv::sysinfo {

// At most `limit` bytes of the file; nothing when it cannot be opened or read.
std::optional<std::string> readFileLimited(const std::string& path, std::size_t limit);

// The file's text with surrounding white space removed; empty when unreadable.
std::string readTrimmed(const std::string& path);

// A decimal (or 0x-prefixed hexadecimal) unsigned number that is the whole file
// (white space around it allowed); nothing otherwise.
std::optional<std::uint64_t> readUnsigned(const std::string& path);

}  // namespace kv::sysinfo
