// Small-file reads with plain system calls: sysfs files are read in one go, and a
// file that keeps growing stops at the limit.

#include "sysinfo/linux_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "common/text.h"

namespace kv::sysinfo {

std::optional<std::string> readFileLimited(const std::string& path, std::size_t limit) {
    // O_CLOEXEC keeps the descriptor from leaking into programs started while the file is open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string data;
    char buffer[16384];
    bool failed = false;
    while (data.size() < limit) {
        // Caps the last read at what the limit leaves: with a limit of 20000, the first read asks
        // for 16384 bytes and, if it is filled, the next for 3616.
        std::size_t want = std::min(sizeof buffer, limit - data.size());
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // An error midway discards what was read so far. Reaching the limit is no error, and
            // the cut text is returned without a sign.
            failed = true;
            break;
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failed) {
        return std::nullopt;
    }
    return data;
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
    // The whole text must be used up: "0x1F" gives 31, but "12 kB" stops at the space and yields
    // nothing, as do a bare "0x", a minus sign and a number beyond 64 bits.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace kv::sysinfo
