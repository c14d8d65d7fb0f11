// The SMBIOS structure walk. A structure is a formatted area (type, length, handle and
// the fields its length covers) followed by its string set: NUL-terminated strings
// ended by one more NUL. Fields that a shorter (older) structure lacks stay unknown.

#include "sysinfo/smbios.h"

#include <string>
#include <string_view>

#include "common/byte_reader.h"

namespace kv::sysinfo {

namespace {

constexpr std::uint8_t kTypeMemoryArray = 16;
constexpr std::uint8_t kTypeMemoryDevice = 17;
constexpr std::uint8_t kTypeEndOfTable = 127;
constexpr std::size_t kHeaderLength = 4;

// One structure: its formatted area and its strings.
class Structure {
  public:
    Structure(std::span<const std::uint8_t> formatted, std::vector<std::string_view> strings)
        : formatted_(formatted), strings_(std::move(strings)) {}

    std::uint8_t type() const { return formatted_[0]; }

    std::optional<std::uint8_t> byteAt(std::size_t offset) const {
        if (offset + 1 > formatted_.size()) {
            return std::nullopt;
        }
        return formatted_[offset];
    }
    std::optional<std::uint16_t> wordAt(std::size_t offset) const {
        if (offset + 2 > formatted_.size()) {
            return std::nullopt;
        }
        ByteReader r(formatted_.subspan(offset, 2));
        return r.u16le();
    }
    std::optional<std::uint32_t> dwordAt(std::size_t offset) const {
        if (offset + 4 > formatted_.size()) {
            return std::nullopt;
        }
        ByteReader r(formatted_.subspan(offset, 4));
        return r.u32le();
    }
    // The string a field at `offset` points to; empty for index 0, a missing field or
    // an index past the string set.
    std::string stringAt(std::size_t offset) const {
        std::optional<std::uint8_t> index = byteAt(offset);
        if (!index || *index == 0 || *index > strings_.size()) {
            return {};
        }
        return std::string(strings_[*index - 1]);
    }

  private:
    std::span<const std::uint8_t> formatted_;
    std::vector<std::string_view> strings_;
};

// The capacity of a memory device in bytes; nothing for an empty slot.
std::optional<std::uint64_t> deviceCapacity(const Structure& s) {
    std::optional<std::uint16_t> size = s.wordAt(0x0C);
    if (!size || *size == 0) {
        return std::nullopt;  // no module installed
    }
    if (*size == 0xFFFF) {
        return 0;  // installed, size unknown
    }
    if (*size == 0x7FFF) {
        std::optional<std::uint32_t> extended = s.dwordAt(0x1C);
        if (!extended) {
            return 0;
        }
        return std::uint64_t{*extended & 0x7FFFFFFFu} << 20;  // megabytes
    }
    std::uint64_t amount = *size & 0x7FFFu;
    return (*size & 0x8000u) != 0 ? amount << 10 : amount << 20;  // kilobytes : megabytes
}

win32PhysicalMemory memoryDevice(const Structure& s, std::uint64_t capacity) {
    win32PhysicalMemory m;
    m.Capacity = capacity;
    m.SMBIOSMemoryType = s.byteAt(0x12).value_or(0);
    std::uint16_t speed = s.wordAt(0x15).value_or(0);
    m.Speed = speed == 0xFFFF ? s.dwordAt(0x54).value_or(0) : speed;
    m.Manufacturer = s.stringAt(0x17);
    m.SerialNumber = s.stringAt(0x18);
    m.BankLabel = s.stringAt(0x11);
    m.DeviceLocator = s.stringAt(0x10);
    return m;
}

}  // namespace

SmbiosMemory readSmbiosMemory(std::span<const std::uint8_t> table) {
    SmbiosMemory result;
    std::size_t offset = 0;
    while (offset < table.size()) {
        std::span<const std::uint8_t> rest = table.subspan(offset);
        if (rest.size() < kHeaderLength || rest[1] < kHeaderLength || rest[1] > rest.size()) {
            result.truncated = true;
            break;
        }
        std::span<const std::uint8_t> formatted = rest.first(rest[1]);
        // The string set: strings up to the empty one that ends it.
        std::vector<std::string_view> strings;
        std::size_t pos = formatted.size();
        bool ended = false;
        if (rest.size() - pos >= 2 && rest[pos] == 0 && rest[pos + 1] == 0) {
            pos += 2;  // no strings at all
            ended = true;
        } else {
            while (pos < rest.size()) {
                std::size_t start = pos;
                while (pos < rest.size() && rest[pos] != 0) {
                    ++pos;
                }
                if (pos == rest.size()) {
                    break;
                }
                if (pos == start) {
                    // The empty string that ends the set; a set cannot start with one
                    // unless it is the pair of NULs of a structure without strings.
                    if (!strings.empty()) {
                        ++pos;
                        ended = true;
                    }
                    break;
                }
                strings.push_back(asText(rest.subspan(start, pos - start)));
                ++pos;
            }
        }
        if (!ended) {
            result.truncated = true;
            break;
        }
        Structure s(formatted, std::move(strings));
        if (s.type() == kTypeMemoryArray && !result.slots) {
            result.slots = s.wordAt(0x0D);
        } else if (s.type() == kTypeMemoryDevice) {
            if (std::optional<std::uint64_t> capacity = deviceCapacity(s)) {
                result.modules.push_back(memoryDevice(s, *capacity));
            }
        } else if (s.type() == kTypeEndOfTable) {
            break;
        }
        offset += pos;
    }
    return result;
}

}  // namespace kv::sysinfo
