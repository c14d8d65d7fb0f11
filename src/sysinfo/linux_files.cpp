// Small-file reads on the common bounded reader: a file that keeps growing stops at the
// limit.

#include "sysinfo/linux_files.h"

#include <charconv>

#include "common/small_file.h"
#include "common/text.h"

namespace kv::sysinfo {

std::optional<std::string> readFileLimited(const std::string& path, std::size_t limit) {
    return readSmallFile(path, limit);
}

std::string readTrimmed(const std::string& path) {
    std::optional<std::string> text = readFileLimited(path, 4096);
    return text ? std::string(trimSpace(*text)) : std::string();
}

std::optional<std::uint64_t> readUnsigned(const std::string& path) {
    std::string text = readTrimmed(path);
    std::string_view digits = text;
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace kv::sysinfo
