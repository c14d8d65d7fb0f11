#pragma once
// Whole files read and written as bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::testsupport {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Replaces the file with `bytes`; throws when it cannot be written, so that a test
// never goes on with a fixture it does not have.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kv::testsupport
